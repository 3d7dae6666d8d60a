using System;

namespace Shop.Model
{
    public class Invoice
    {
        public class Line
        {
            public decimal Amount;
        }

        public enum Kind
        {
            Standard,
            Credit
        }

        private Line[] lines;

        public int Count
        {
            get { return lines == null ? 0 : lines.Length; }
        }
    }
}
