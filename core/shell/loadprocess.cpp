/*
 * Keeps a progress value and emits changed for a new one, unless the last emission was too recent;
 * the value is stored either way.
 */
#include "shell/loadprocess.h"

namespace Velnor
{
	LoadProcess::LoadProcess (const QString& title, int min, int max)
	: Title_ { title }
	, Min_ { min }
	, Max_ { max }
	{
		Timer_.start ();
	}

	QString LoadProcess::GetTitle () const
	{
		return Title_;
	}

	int LoadProcess::GetMin () const
	{
		return Min_;
	}

	int LoadProcess::GetMax () const
	{
		return Max_;
	}

	int LoadProcess::GetValue () const
	{
		return Value_;
	}

	void LoadProcess::ReportValue (int value)
	{
		if (value == Value_)
			return;

		Value_ = value;

		// After 16 ms the product is 960 and nothing is emitted; after 17 ms it is 1020.
		if (Timer_.elapsed () * 60 > 1000)
		{
			emit changed ();
			Timer_.restart ();
		}
	}
}
