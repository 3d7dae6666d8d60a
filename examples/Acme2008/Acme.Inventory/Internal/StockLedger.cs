using System;

namespace Acme
{
    namespace Inventory.Internal
    {
        /// <summary>
        /// Stock movements, kept in the order they happened.
        /// </summary>
        internal partial class StockLedger
        {
            private int entries;

            public void Record(Product product, int change)
            {
                entries++;
            }
        }
    }
}
