namespace Shop.Model
{
    /// <summary>Where an order stands.</summary>
    public enum OrderStatus
    {
        Pending,
        Shipped,
        /// <summary>Given up by the customer.</summary>
        Cancelled
    }
}
