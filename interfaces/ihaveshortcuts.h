#pragma once

#include <QIcon>
#include <QMap>
#include <QString>
#include <QtPlugin>
#include <interfaces/interfaceids.h>
#include <interfaces/core/ishortcutproxy.h>

namespace Velnor
{
	/** One configurable action of a plug-in.
	 */
	struct ActionInfo
	{
		/** The user-visible text of the action.
		 */
		QString Text_;

		/** The default key sequences, the first being the primary one.
		 */
		QKeySequences_t Sequences_;

		QIcon Icon_;
	};

	/** A plug-in whose actions' shortcuts the user may change on the
	 * core's shortcut page.
	 */
	class IHaveShortcuts
	{
	public:
		virtual ~IHaveShortcuts () {}

		/** Applies the sequences the user chose for the action id.
		 */
		virtual void SetShortcut (const QString& id, const QKeySequences_t& sequences) = 0;

		/** The plug-in's actions by their identifiers.
		 */
		virtual QMap<QString, ActionInfo> GetActionInfo () const = 0;
	};
}

Q_DECLARE_INTERFACE (Velnor::IHaveShortcuts, VELNOR_IID_IHAVESHORTCUTS)
