using System;

namespace Shop
{
    /// <summary>
    /// Someone who orders.
    /// </summary>
    public partial class Customer
    {
        private string name;

        public string Name
        {
            get { return name; }
        }

        public Customer(string name)
        {
            this.name = name;
        }
    }
}
