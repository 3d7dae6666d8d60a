namespace Shop.Data
{
    /// <summary>
    /// A parcel on its way.
    /// </summary>
    public struct Shipment : IComparable
    {
        public string Carrier;

        public int CompareTo(object other) { return 0; }
    }

    public delegate void ShipmentHandler(Shipment shipment, bool delivered);
}
