/*
 * Serves icons by name: Missing_ is consulted first, then Icons_, and MakeIcon () covers the rest.
 */
#include "fakeiconthememanager.h"
#include <QColor>
#include <QCryptographicHash>
#include <QPixmap>

namespace Velnor::TestSupport
{
	QIcon FakeIconThemeManager::MakeIcon (const QString& name)
	{
		const auto& hash = QCryptographicHash::hash (name.toUtf8 (), QCryptographicHash::Md5);
		QPixmap px { 16, 16 };
		// The first three MD5 bytes become red, green and blue, so a name keeps its colour between
		// runs; the casts keep bytes above 127 from going negative where char is signed.
		px.fill (QColor { static_cast<quint8> (hash [0]), static_cast<quint8> (hash [1]), static_cast<quint8> (hash [2]) });
		return QIcon { px };
	}

	QIcon FakeIconThemeManager::GetIcon (const QString& on, const QString&)
	{
		Asked_ << on;
		if (Missing_.contains (on))
			return {};
		const auto pos = Icons_.constFind (on);
		return pos != Icons_.constEnd () ? *pos : MakeIcon (on);
	}

	void FakeIconThemeManager::UpdateIconset (const QList<QAction*>& actions)
	{
		Updated_ << actions;
	}

	void FakeIconThemeManager::ManageWidget (QObject *widget)
	{
		Managed_ << widget;
	}

	void FakeIconThemeManager::RegisterChangeHandler (const std::function<void ()>&)
	{
	}
}
