namespace Fleet.Routing
{
    public struct Stop
    {
        public double Latitude, Longitude;
    }

    public class Route
    {
        public Stop[] Stops { get; set; }
        public double Length(bool roundTrip) { return roundTrip ? 2 : 1; }
    }
}
