#pragma once

#include <QList>
#include <QSplashScreen>

namespace Velnor
{
	class LoadProcessBase;

	/** The start-up splash screen with one progress bar per load process. */
	class SplashScreen : public QSplashScreen
	{
		QList<LoadProcessBase*> Processes_;
	public:
		using QSplashScreen::QSplashScreen;

		void RegisterLoadProcess (LoadProcessBase *process);
	protected:
		void drawContents (QPainter *painter) override;
	};
}
