#pragma once

#include <QElapsedTimer>
#include "shell/loadprocessbase.h"

namespace Velnor
{
	/** A titled counter that asks for a redraw at most about sixty times a second. */
	class LoadProcess : public LoadProcessBase
	{
		const QString Title_;
		const int Min_;
		const int Max_;
		int Value_ = 0;
		QElapsedTimer Timer_;
	public:
		LoadProcess (const QString& title, int min, int max);

		QString GetTitle () const override;
		int GetMin () const override;
		int GetMax () const override;
		int GetValue () const override;

		void ReportValue (int value) override;
	};
}
