#pragma once

#include <xsd/basesettingsmanager.h>

namespace Velnor::Dravik
{
	/** The to-do manager's settings, in the store "<application>_Dravik".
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
