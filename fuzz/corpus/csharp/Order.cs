using System;
using System.Collections;
using Shop.Model;

namespace Shop
{
    /// <summary>
    /// A customer's order.
    /// </summary>
    public class Order
    {
        private ArrayList lines = new ArrayList();
        private OrderStatus status = OrderStatus.Pending;

        /// <summary>The order's status.</summary>
        public OrderStatus Status
        {
            get { return status; }
            set { status = value; }
        }

        public decimal Total(decimal taxRate)
        {
            decimal sum = 0;
            foreach (decimal line in lines)
            {
                sum += line;
            }
            return sum * (1 + taxRate);
        }

        #region Lines
        public void AddLine(decimal amount)
        {
            lines.Add(amount);
        }
        #endregion
    }
}
