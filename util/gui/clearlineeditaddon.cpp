/*
 * Puts a clear button into a line edit and ties it to the text both ways: a click clears the edit,
 * and each text change shows or hides the button. The constructor sets the button up completely
 * before handing it to the manager, which places it and reserves its room.
 */
#include "clearlineeditaddon.h"
#include <QApplication>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>
#include <interfaces/core/iiconthememanager.h>
#include "lineeditbuttonmanager.h"

namespace Velnor::Util
{
	// The manager is made before the main constructor runs, so if it throws, no button or shortcut
	// has been added to the edit.
	ClearLineEditAddon::ClearLineEditAddon (const ICoreProxy_ptr& proxy, QLineEdit *edit)
	: ClearLineEditAddon { proxy, edit, new LineEditButtonManager { edit } }
	{
	}

	ClearLineEditAddon::ClearLineEditAddon (const ICoreProxy_ptr& proxy,
			QLineEdit *edit, LineEditButtonManager *manager)
	: QObject { edit }
	, Button_ { new QToolButton { edit } }
	, Edit_ { edit }
	, EscShortcut_ { new QShortcut { Qt::Key_Escape, edit, SLOT (clear ()), nullptr, Qt::WidgetShortcut } }
	{
		// The "-rtl" icon points the right way for left-to-right text.
		const auto& iconName = QApplication::layoutDirection () == Qt::RightToLeft ?
				"edit-clear-locationbar-ltr" :
				"edit-clear-locationbar-rtl";
		// Without a proxy or an icon manager the button has no icon but still works.
		if (const auto icons = proxy ? proxy->GetIconThemeManager () : nullptr)
			Button_->setIcon (icons->GetIcon (iconName, {}));
		Button_->setIconSize ({ 16, 16 });
		Button_->setCursor (Qt::ArrowCursor);
		Button_->setStyleSheet ("QToolButton { border: none; padding: 0px; }");
		Button_->hide ();

		connect (Button_,
				&QToolButton::clicked,
				edit,
				&QLineEdit::clear);
		connect (edit,
				&QLineEdit::textChanged,
				this,
				&ClearLineEditAddon::updateButton);

		// textChanged reports later changes only; text already in the edit needs this call.
		updateButton (edit->text ());

		// Comes last because the manager measures the button's size hint, which depends on the
		// icon size and style set above.
		manager->Add (Button_);
	}

	void ClearLineEditAddon::SetEscClearsEdit (bool clears)
	{
		EscShortcut_->setEnabled (clears);
	}

	void ClearLineEditAddon::updateButton (const QString& text)
	{
		Button_->setVisible (!text.isEmpty ());
	}
}
