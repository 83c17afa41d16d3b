/*
 * Builds one font chooser per web font family and holds the user's choices back until they are
 * accepted. A chooser's change lands in PendingFonts_, keyed by family, so a later choice replaces
 * an earlier one. From there accept () passes it to listeners, settings and views, while reject ()
 * reloads the choosers and discards it. The mass change dialog feeds the same pending map.
 */
#include "wkfontswidget.h"
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <util/sll/slotclosure.h>
#include <xsd/basesettingsmanager.h>
#include "fontchooserwidget.h"
#include "fontfamilies.h"
#include "iwkfontssettable.h"
#include "massfontchangedialog.h"

namespace Velnor::Util
{
	WkFontsWidget::WkFontsWidget (BaseSettingsManager *settings, QWidget *parent)
	: QWidget { parent }
	, Settings_ { settings }
	{
		qRegisterMetaType<QWebSettings::FontFamily> ("QWebSettings::FontFamily");

		setObjectName ("WkFontsWidget");
		resize (404, 147);

		const auto layout = new QFormLayout { this };
		layout->setObjectName ("formLayout");
		int row = 0;
		for (const auto& info : GetFontFamilies ())
		{
			const auto label = new QLabel { info.Label_ };
			// The first row's label is named label and the following ones label_2, label_3 and so
			// on.
			label->setObjectName (row ? QString { "label_%1" }.arg (row + 1) : QString { "label" });
			const auto chooser = new FontChooserWidget;
			chooser->setObjectName (info.ChooserName_);
			layout->addRow (label, chooser);

			ChooserByFamily_ [info.Family_] = chooser;
			SettingByFamily_ [info.Family_] = info.Setting_;
			++row;
		}
		const auto changeAll = new QPushButton { tr ("Change all...") };
		changeAll->setObjectName ("ChangeAll_");
		layout->addRow (nullptr, changeAll);
		// Finds the button by its name and connects its released signal to on_ChangeAll__released
		// (), so the button must already be named and be a child of this widget.
		QMetaObject::connectSlotsByName (this);

		// The choosers are filled before they are connected below, so loading the stored fonts
		// leaves nothing pending.
		ResetFontChoosers ();

		for (auto i = ChooserByFamily_.begin (); i != ChooserByFamily_.end (); ++i)
		{
			const auto family = i.key ();
			const auto chooser = *i;
			new SlotClosure<NoDeletePolicy>
			{
				[this, family, chooser] { PendingFonts_ [family] = chooser->GetFont (); },
				chooser,
				SIGNAL (fontChanged (QFont)),
				this
			};
		}
	}

	void WkFontsWidget::RegisterSettable (IWkFontsSettable *view)
	{
		// The view is not owned. The closure below takes it out of the list when its object is
		// destroyed, including repeated registrations.
		Views_ << view;
		new SlotClosure<DeleteLaterPolicy>
		{
			[this, view] { Views_.removeAll (view); },
			view->GetQObject (),
			SIGNAL (destroyed ()),
			this
		};

		// The fonts come from the choosers rather than the settings, so the view also receives a
		// choice that is still pending.
		for (auto i = ChooserByFamily_.begin (); i != ChooserByFamily_.end (); ++i)
			view->SetFontFamily (i.key (), (*i)->GetFont ());
	}

	void WkFontsWidget::ResetFontChoosers ()
	{
		for (auto i = ChooserByFamily_.begin (); i != ChooserByFamily_.end (); ++i)
		{
			const auto& value = Settings_->property (SettingByFamily_ [i.key ()]);
			(*i)->SetFont (value.canConvert<QFont> () ? value.value<QFont> () : QFont {});
		}
	}

	void WkFontsWidget::on_ChangeAll__released ()
	{
		const auto& font = ChooserByFamily_ [QWebSettings::StandardFont]->GetFont ();
		const auto dialog = new MassFontChangeDialog { font, ChooserByFamily_.keys (), this };
		dialog->show ();

		new SlotClosure<DeleteLaterPolicy>
		{
			[this, dialog]
			{
				// Runs for both outcomes, so a cancelled dialog is freed as well. A result of zero
				// means it was rejected.
				dialog->deleteLater ();
				if (!dialog->result ())
					return;

				const auto& font = dialog->GetFont ();
				for (const auto family : dialog->GetFamilies ())
				{
					// The font is recorded here directly, so the change does not depend on SetFont
					// () making the chooser signal.
					PendingFonts_ [family] = font;
					ChooserByFamily_ [family]->SetFont (font);
				}
			},
			dialog,
			SIGNAL (finished (int)),
			dialog
		};
	}

	void WkFontsWidget::accept ()
	{
		for (auto i = PendingFonts_.begin (); i != PendingFonts_.end (); ++i)
		{
			// The signal goes out before the setting is written, so a directly connected slot that
			// reads the setting still sees the old font.
			emit fontChanged (i.key (), *i);
			Settings_->setProperty (SettingByFamily_ [i.key ()], *i);
			for (const auto view : Views_)
				view->SetFontFamily (i.key (), *i);
		}
		PendingFonts_.clear ();
	}

	void WkFontsWidget::reject ()
	{
		// The choosers are already connected here, so any change they report during the reset
		// lands in PendingFonts_. Clearing has to come second to remove it.
		ResetFontChoosers ();
		PendingFonts_.clear ();
	}
}
