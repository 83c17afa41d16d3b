#pragma once

#include <optional>
#include <QList>
#include <QSplashScreen>
#include "shell/outlinedtext.h"

namespace Velnor
{
	class LoadProcessBase;

	/** The start-up splash screen with one progress bar per load process.
	 *
	 * Its texts are outlined, so that they stay readable over every part of the picture
	 * and of the bars.
	 */
	class SplashScreen : public QSplashScreen
	{
		QList<LoadProcessBase*> Processes_;
		// The message as drawn last, until it changes.
		std::optional<OutlinedText> Message_;
		QString MessageFont_;
	public:
		explicit SplashScreen (const QPixmap& pixmap = {}, Qt::WindowFlags flags = {});

		void RegisterLoadProcess (LoadProcessBase *process);
	protected:
		void drawContents (QPainter *painter) override;
	};
}
