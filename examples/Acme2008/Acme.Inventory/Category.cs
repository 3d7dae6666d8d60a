namespace Acme.Inventory
{
    /// <summary>
    /// What kind of thing a product is; the values are stored in orders.
    /// </summary>
    public enum Category
    {
        /// <summary>Machines and parts.</summary>
        Hardware = 1,
        /// <summary>Licences.</summary>
        Software = 2,
        Services = 4
    }
}
