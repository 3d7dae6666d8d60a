namespace Shop
{
    public partial class Customer
    {
        private string billingAddress;

        public void Bill(Order order)
        {
#warning Billing is not sent anywhere yet
            billingAddress = billingAddress ?? string.Empty;
        }
    }
}
