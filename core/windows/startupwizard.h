#pragma once

#include <QObject>

namespace Velnor
{
	/** The first-start pages of plug-ins; made for each window and shown when a plug-in offers pages. */
	class StartupWizard : public QObject
	{
		Q_OBJECT
	public:
		explicit StartupWizard (QObject *parent);
	};
}
