namespace Shop
{
    /// <summary>
    /// Takes payments; not in the model yet.
    /// </summary>
    internal class PaymentService
    {
        public bool Charge(Customer customer, decimal amount)
        {
            return amount > 0;
        }
    }
}
