#pragma once

#include <QObject>
#include <interfaces/core/iloadprogressreporter.h>

namespace Velnor
{
	/** Hands out load processes shown on the application's splash screen. */
	class LoadProgressReporter : public QObject
							   , public ILoadProgressReporter
	{
	public:
		ILoadProcess_ptr InitiateProcess (const QString& title, int min, int max) override;
	};
}
