#pragma once

#include <xsd/basesettingsmanager.h>

namespace Velnor::SORNEL
{
	/** The settings of one audio-filter instance: the group of its instance ID in the
	 * store "<application>_SORNEL_Effects".
	 */
	class FilterSettingsManager : public Util::BaseSettingsManager
	{
		Q_OBJECT

		const QString ID_;
	public:
		FilterSettingsManager (const QString& id, QObject *parent);
		~FilterSettingsManager () override;

		static QString GetStoreName ();
	protected:
		QSettings* MakeSettings () const override;
		void FinishSettings (QSettings*) const override;
	};
}
