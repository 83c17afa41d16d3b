/*
 * Builds the find bar and turns its buttons and keys into calls of handleNext, which a subclass
 * implements. Return in the pattern field clicks the find button, whose slot honours the backwards
 * box, while the next and previous keys fix the direction themselves. The pattern field holds the
 * only copy of the search text, and its changes enable or disable the find button. Closing the bar
 * empties the field and hides the bar.
 */
#include "findnotification.h"
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <interfaces/core/ipluginsmanager.h>
#include <interfaces/core/ishortcutproxy.h>
#include <util/shortcuts/util.h>
#include <util/sys/iconthemelock.h>
#include "clearlineeditaddon.h"

namespace Velnor::Util
{
	// Holds plain pointers to the widgets; the bar owns them as their parent once the layout has
	// taken them in.
	struct FindNotification::Form
	{
		QLineEdit *Pattern_;
		QCheckBox *SearchBackwards_;
		QCheckBox *MatchCase_;
		QCheckBox *WrapAround_;
		QPushButton *FindButton_;
		QPushButton *CloseButton_;

		explicit Form (QWidget *bar)
		: Pattern_ { new QLineEdit }
		, SearchBackwards_ { new QCheckBox { Tr ("Backwards") } }
		, MatchCase_ { new QCheckBox { Tr ("Case") } }
		, WrapAround_ { new QCheckBox { Tr ("Cycle") } }
		, FindButton_ { new QPushButton { GetThemeIconLocked ("edit-find"), Tr ("Find") } }
		, CloseButton_ { new QPushButton { GetThemeIconLocked ("window-close"), Tr ("Close") } }
		{
			bar->setObjectName ("FindNotification");
			bar->setWindowTitle (Tr ("Find"));
			bar->resize (526, 23);

			// The object names are part of the wiring: connectSlotsByName joins "Pattern_", an
			// underscore and "textChanged" into on_Pattern__textChanged. Renaming a widget here
			// without its slot silently cuts the connection.
			Pattern_->setObjectName ("Pattern_");
			SearchBackwards_->setObjectName ("SearchBackwards_");
			MatchCase_->setObjectName ("MatchCase_");
			WrapAround_->setObjectName ("WrapAround_");
			WrapAround_->setChecked (true);
			FindButton_->setObjectName ("FindButton_");
			// Matches the empty pattern field; on_Pattern__textChanged enables the button with the
			// first character.
			FindButton_->setEnabled (false);
			CloseButton_->setObjectName ("CloseButton_");

			const auto layout = new QHBoxLayout { bar };
			layout->setObjectName ("horizontalLayout");
			layout->setContentsMargins (0, 0, 0, 0);
			// The order of this list is the order on screen. Adding a widget also makes it a child
			// of the bar.
			for (const auto widget : std::initializer_list<QWidget*> { Pattern_, SearchBackwards_, MatchCase_,
						WrapAround_, FindButton_, CloseButton_ })
				layout->addWidget (widget);
		}

		static QString Tr (const char *text)
		{
			return QCoreApplication::translate ("FindNotification", text);
		}
	};

	namespace
	{
		// Gives an empty list when the proxy, either of its services or the core plugin is absent;
		// the bar then works without these keys.
		QKeySequences_t GetCoreSequences (const ICoreProxy_ptr& proxy, const QString& id)
		{
			const auto pm = proxy ? proxy->GetPluginsManager () : nullptr;
			const auto sp = proxy ? proxy->GetShortcutProxy () : nullptr;
			const auto core = pm ? pm->GetPluginByID ("org.Velnor.CoreInstance") : nullptr;
			return core && sp ? sp->GetShortcuts (core, id) : QKeySequences_t {};
		}
	}

	FindNotification::FindNotification (const ICoreProxy_ptr& proxy, QWidget *page)
	: PageNotification { page }
	, Ui_ { std::make_unique<Form> (this) }
	, EscShortcut_ { new QShortcut { Qt::Key_Escape, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut } }
	{
		// reject is virtual, so both this shortcut and the close button run a subclass's override.
		connect (EscShortcut_,
				&QShortcut::activated,
				this,
				&FindNotification::reject);
		connect (Ui_->CloseButton_,
				&QPushButton::released,
				this,
				&FindNotification::reject);
		// Going through the button gives visible feedback and reuses its slot. A disabled button
		// ignores animateClick, so Return in an empty field starts no search.
		connect (Ui_->Pattern_,
				&QLineEdit::returnPressed,
				Ui_->FindButton_,
				[this] { Ui_->FindButton_->animateClick (); });
		// Needs the named children to exist, so it must come after Form has been built.
		QMetaObject::connectSlotsByName (this);

		setFocusProxy (Ui_->Pattern_);
		// Escape closes the bar rather than only clearing the field.
		const auto clear = new ClearLineEditAddon { proxy, Ui_->Pattern_ };
		// Two enabled Escape shortcuts matching in the field would be ambiguous to Qt, and neither
		// would emit activated.
		clear->SetEscClearsEdit (false);

		// The page is passed here, not the bar: the bar may be hidden when the key is pressed, and
		// Qt does not fire the shortcuts of a hidden widget.
		CreateShortcuts (GetCoreSequences (proxy, "Find.Show"),
				[this]
				{
					show ();
					setFocus (Qt::OtherFocusReason);
				},
				page);
		CreateShortcuts (GetCoreSequences (proxy, "Find.Next"), this, SLOT (findNext ()), page);
		CreateShortcuts (GetCoreSequences (proxy, "Find.Prev"), this, SLOT (findPrevious ()), page);
	}

	// Defined here because destroying Ui_ needs the complete Form, which the header only declares.
	FindNotification::~FindNotification () = default;

	void FindNotification::SetEscCloses (bool closes)
	{
		EscShortcut_->setEnabled (closes);
	}

	void FindNotification::SetText (const QString& text)
	{
		Ui_->Pattern_->setText (text);
	}

	QString FindNotification::GetText () const
	{
		return Ui_->Pattern_->text ();
	}

	void FindNotification::SetSuccessful (bool success)
	{
		QString color { "255,0,0" };
		if (success)
		{
			// Halving red and blue gives a green tint that follows the palette: a white base of
			// 255,255,255 becomes 127,255,127, a dark one of 40,40,40 becomes 20,40,20. A failed
			// search keeps the plain red from above.
			const auto& base = QApplication::palette ().color (QPalette::Base);
			color = QString { "%1,%2,%3" }
					.arg (base.red () / 2)
					.arg (base.green ())
					.arg (base.blue () / 2);
		}
		Ui_->Pattern_->setStyleSheet ("QLineEdit {background-color:rgb(" + color + ") }");
	}

	// Leaves out the backwards box on purpose of its callers: findNext searches forwards whatever
	// the box says, findPrevious adds the flag itself, and only the find button's slot reads the
	// box.
	FindNotification::FindFlags FindNotification::GetFlags () const
	{
		FindFlags flags;
		if (Ui_->MatchCase_->isChecked ())
			flags |= CaseSensitive;
		if (Ui_->WrapAround_->isChecked ())
			flags |= WrapAround;
		return flags;
	}

	void FindNotification::findNext ()
	{
		const auto& text = GetText ();
		if (!text.isEmpty ())
			handleNext (text, GetFlags ());
	}

	void FindNotification::findPrevious ()
	{
		const auto& text = GetText ();
		if (!text.isEmpty ())
			handleNext (text, GetFlags () | SearchBackwards);
	}

	void FindNotification::clear ()
	{
		SetText ({});
	}

	// Clearing first also disables the find button through textChanged, so the bar comes back
	// empty when shown again.
	void FindNotification::reject ()
	{
		clear ();
		hide ();
	}

	void FindNotification::on_Pattern__textChanged (const QString& text)
	{
		Ui_->FindButton_->setEnabled (!text.isEmpty ());
	}

	// Needs no check for empty text, as the button is disabled while the field is empty.
	void FindNotification::on_FindButton__released ()
	{
		auto flags = GetFlags ();
		if (Ui_->SearchBackwards_->isChecked ())
			flags |= SearchBackwards;
		handleNext (GetText (), flags);
	}
}
