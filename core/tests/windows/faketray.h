#pragma once

#include <QList>
#include <windows/maintray.h>

namespace Velnor::TestSupport
{
	/** A desktop whose tray a test switches on and off; records the tray messages. */
	class FakeTray : public TrayPlatform
	{
	public:
		bool Available_ = false;

		struct Message
		{
			QString Title_;
			QString Text_;
			QSystemTrayIcon::MessageIcon Kind_;
		};
		QList<Message> Messages_;

		bool IsAvailable () const override
		{
			return Available_;
		}

		void ShowMessage (QSystemTrayIcon&, const QString& title,
				const QString& text, QSystemTrayIcon::MessageIcon kind) override
		{
			Messages_.append ({ title, text, kind });
		}
	};
}
