using System;

namespace Ledger
{
	/// <summary>
	/// An account of the ledger (£ and € alike).
	/// </summary>
	public class Account
	{
		private decimal balance;

		public decimal Balance
		{
			get { return balance; }
		}

		public void Post(Entries.Entry entry)
		{
			balance += entry.Amount;
		}
	}
}
