#pragma once

#include <QObject>
#include "guiconfig.h"

class QTimer;

namespace Velnor::Util
{
	/** Calls a slot of the watched object some time after the mouse left it. A child of the
	 * watched object.
	 */
	class UTIL_GUI_API UnhoverDeleteMixin : public QObject
	{
		Q_OBJECT

		QTimer * const Timer_;
		bool ContainsMouse_ = false;
		bool IgnoreNext_ = false;
	public:
		/** slot is in Qt's string form, as SLOT (deleteLater ()) gives it. */
		UnhoverDeleteMixin (QObject *watched, const char *slot = SLOT (deleteLater ()));

		void Start (int timeout);
		void Stop ();
		void IgnoreNext ();
	protected:
		bool eventFilter (QObject *object, QEvent *event) override;
	};
}
