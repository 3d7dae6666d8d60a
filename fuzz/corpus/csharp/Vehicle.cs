using System;
using System.Collections.Generic;

namespace Fleet
{
    /// <summary>
    /// Anything that drives.
    /// </summary>
    public interface IVehicle
    {
        string Plate { get; }
        void Drive(int kilometres);
    }

    public abstract class Vehicle : IVehicle
    {
        public string Plate { get; protected set; }
        public abstract void Drive(int kilometres);
        protected internal List<string> Log = new List<string>();
    }

    public sealed class Truck : Vehicle
    {
        public override void Drive(int kilometres) { Log.Add("drove " + kilometres); }
    }
}
