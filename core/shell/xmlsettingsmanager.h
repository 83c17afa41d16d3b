#pragma once

#include <xsd/basesettingsmanager.h>

namespace Velnor
{
	/** The core's settings: top-level keys of the application's store as
	 * dynamic properties.
	 */
	class XmlSettingsManager : public Util::BaseSettingsManager
	{
		Q_OBJECT

		XmlSettingsManager ();
	public:
		static XmlSettingsManager& Instance ();
	protected:
		QSettings* MakeSettings () const override;
		void FinishSettings (QSettings*) const override;
	};
}
