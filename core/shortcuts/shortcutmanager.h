#pragma once

#include <QObject>
#include <interfaces/core/ishortcutproxy.h>

namespace Velnor
{
	/** The shortcut settings page: every IHaveShortcuts plug-in is added
	 * to it, and it answers the user's key sequences.
	 */
	class ShortcutManager : public QObject
						  , public IShortcutProxy
	{
		Q_OBJECT
		Q_INTERFACES (Velnor::IShortcutProxy)

		QObjectList Objects_;
	public:
		explicit ShortcutManager (QObject *parent = nullptr);

		void AddObject (QObject *object);
		QObjectList GetObjects () const;

		bool HasObject (QObject *object) const override;
		QKeySequences_t GetShortcuts (QObject *object, const QString& id) override;
	};
}
