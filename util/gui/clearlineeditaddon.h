#pragma once

#include <QObject>
#include <interfaces/core/icoreproxy.h>
#include "guiconfig.h"

class QLineEdit;
class QToolButton;
class QShortcut;

namespace Velnor::Util
{
	class LineEditButtonManager;

	/** A themed clear button inside a line edit, shown while the edit holds text;
	 * Escape clears the edit while it has focus.
	 *
	 * The addon and its button are children of the edit.
	 */
	class UTIL_GUI_API ClearLineEditAddon : public QObject
	{
		Q_OBJECT

		QToolButton *Button_;
		QLineEdit *Edit_;
		QShortcut *EscShortcut_;
	public:
		/** Makes a button manager of its own for the edit.
		 *
		 * @throws std::runtime_error when the edit already has a manager: pass that one.
		 */
		ClearLineEditAddon (const ICoreProxy_ptr& proxy, QLineEdit *edit);

		/** Shares the edit's button manager with other button providers.
		 */
		ClearLineEditAddon (const ICoreProxy_ptr& proxy, QLineEdit *edit, LineEditButtonManager *manager);

		void SetEscClearsEdit (bool clears);
	public slots:
		void updateButton (const QString& text);
	};
}
