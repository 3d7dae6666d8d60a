using System;
using System.Collections.Generic;
using System.Linq;
using System.Text;

namespace Acme.Inventory
{
    /// <summary>
    /// Something Acme sells, by its stock number.
    /// </summary>
    public class Product
    {
        private string stockNumber;

        /// <summary>The name shown on invoices.</summary>
        public string Name { get; set; }

        public Category Category { get; set; }

        public Product(string stockNumber)
        {
            this.stockNumber = stockNumber;
        }

        /// <summary>Price for a quantity, before tax.</summary>
        public decimal PriceFor(int quantity)
        {
            return 0m;
        }
    }
}
