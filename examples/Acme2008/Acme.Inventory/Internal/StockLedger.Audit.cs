using System;

namespace Acme
{
    namespace Inventory.Internal
    {
        internal partial class StockLedger
        {
            public bool Audit(DateTime since)
            {
                return entries >= 0;
            }
        }
    }
}
