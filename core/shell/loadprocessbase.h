#pragma once

#include <QObject>
#include <interfaces/core/iloadprogressreporter.h>

namespace Velnor
{
	/** A progress item that the splash screen can draw. */
	class LoadProcessBase : public QObject
						  , public ILoadProcess
	{
		Q_OBJECT
	public:
		using QObject::QObject;

		virtual QString GetTitle () const = 0;
		virtual int GetMin () const = 0;
		virtual int GetMax () const = 0;
		virtual int GetValue () const = 0;

		void Increment () override;
	signals:
		void changed ();
	};
}
