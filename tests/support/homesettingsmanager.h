#pragma once

#include <QSettings>
#include <xsd/basesettingsmanager.h>

namespace Velnor::TestSupport
{
	/** A settings manager over the store "VelnorTest"/app in the test's own home.
	 */
	class HomeSettingsManager : public Util::BaseSettingsManager
	{
		const QString App_;
	public:
		explicit HomeSettingsManager (const QString& app)
		: BaseSettingsManager { false, nullptr }
		, App_ { app }
		{
			Init ();
		}

		~HomeSettingsManager () override
		{
			FlushPendingWrites ();
		}
	protected:
		QSettings* MakeSettings () const override
		{
			return new QSettings { "VelnorTest", App_ };
		}

		void FinishSettings (QSettings*) const override
		{
		}
	};
}
