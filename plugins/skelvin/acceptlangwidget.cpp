/*
 * Lets the user edit the accepted languages and keeps the header value built from them. The model
 * holds the draft that the buttons and the table change, while SavedLocales_ holds the accepted
 * list. Calling accept copies the draft to the saved list, stores it and rebuilds the header
 * value; reject copies the saved list back over the draft.
 */
#include "acceptlangwidget.h"
#include <QLocale>
#include <QMessageBox>
#include <util/gui/fitcolumns.h>
#include <xsd/basesettingsmanager.h>
#include "entriesdelegate.h"
#include "localesmodel.h"
#include "localetexts.h"
#include "ui_acceptlangwidget.h"

namespace Velnor::Skelvin
{
	namespace
	{
		const char * const EntriesProperty = "LocaleEntries";
	}

	AcceptLangWidget::AcceptLangWidget (Util::BaseSettingsManager& settings, QWidget *parent)
	: QWidget { parent }
	, Ui_ { std::make_unique<Ui::AcceptLangWidget> () }
	, Settings_ { settings }
	, Model_ { new LocalesModel { this } }
	{
		// setupUi also connects the on_... slots by object name, so renaming a widget or its slot
		// breaks the link.
		Ui_->setupUi (this);
		Ui_->LangsTree_->setItemDelegate (new EntriesDelegate { Ui_->LangsTree_ });
		Ui_->LangsTree_->setModel (Model_);
		Util::FitColumnsOnFirstShow (Ui_->LangsTree_, { 0, 1, 2 });

		LoadSettings ();
		RebuildLocaleStr ();
		Model_->SetLocales (SavedLocales_);
	}

	AcceptLangWidget::~AcceptLangWidget () = default;

	void AcceptLangWidget::showEvent (QShowEvent *event)
	{
		if (!ChoicesFilled_)
		{
			ChoicesFilled_ = true;
			FillLanguageChoices (Ui_->Language_);
			// Called directly so that the countries match the language even if filling the box
			// signalled no change. A repeated call does no harm, since the slot clears the box
			// first.
			on_Language__currentIndexChanged (Ui_->Language_->currentIndex ());
		}
		QWidget::showEvent (event);
	}

	const QString& AcceptLangWidget::GetLocaleString () const
	{
		return LocaleStr_;
	}

	void AcceptLangWidget::LoadSettings ()
	{
		const auto& stored = Settings_.property (EntriesProperty);
		if (stored.isNull ())
		{
			const QLocale locale;
			// The defaults are the current locale at 1.0 and its language without a country at
			// 0.9, for example German/Germany and then German alone. They are saved at once, so a
			// later change of the system locale does not alter them.
			const auto& first = ResolveCLocale ({ locale.language (), locale.country (), 1.0 });
			SavedLocales_ = {
				first,
				{ first.Language_, QLocale::AnyCountry, 0.9 }
			};
			SaveSettings ();
			return;
		}

		SavedLocales_ = stored.value<LocaleEntries_t> ();
	}

	void AcceptLangWidget::SaveSettings () const
	{
		Settings_.setProperty (EntriesProperty, QVariant::fromValue (SavedLocales_));
	}

	void AcceptLangWidget::RebuildLocaleStr ()
	{
		LocaleStr_ = BuildHeaderValue (SavedLocales_);
	}

	int AcceptLangWidget::GetValue (QComboBox *box) const
	{
		// With nothing selected the code is 0, which for a country equals QLocale::AnyCountry.
		return box->currentIndex () >= 0 ? box->currentData ().toInt () : 0;
	}

	bool AcceptLangWidget::HasEntry (const LocaleEntry& entry) const
	{
		return Model_->GetLocales ().contains (entry);
	}

	void AcceptLangWidget::accept ()
	{
		SavedLocales_ = Model_->GetLocales ();
		SaveSettings ();
		RebuildLocaleStr ();
	}

	void AcceptLangWidget::reject ()
	{
		Model_->SetLocales (SavedLocales_);
	}

	void AcceptLangWidget::on_Add__released ()
	{
		const LocaleEntry entry { GetValue (Ui_->Language_), GetValue (Ui_->Country_), Ui_->Q_->value () };
		if (!HasEntry (entry))
			Model_->AddLocale (entry);

		// When no country was chosen, this equals the entry just handled, so it is found in the
		// model and no question is asked. An entry that was already present still gets the offer
		// of a fallback.
		const LocaleEntry fallback { entry.Language_, QLocale::AnyCountry, entry.Quality_ };
		if (HasEntry (fallback))
			return;

		if (QMessageBox::question (this,
					"Velnor",
					tr ("Do you want to add an accepted language without "
						"any country specified as a fallback?"),
					QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
			Model_->AddLocale (fallback);
	}

	void AcceptLangWidget::on_Remove__released ()
	{
		Model_->Remove (Ui_->LangsTree_->currentIndex ());
	}

	void AcceptLangWidget::on_MoveUp__released ()
	{
		Model_->MoveUp (Ui_->LangsTree_->currentIndex ());
	}

	void AcceptLangWidget::on_MoveDown__released ()
	{
		Model_->MoveDown (Ui_->LangsTree_->currentIndex ());
	}

	void AcceptLangWidget::on_Language__currentIndexChanged (int)
	{
		Ui_->Country_->clear ();
		FillCountryChoices (Ui_->Country_, GetValue (Ui_->Language_));
	}
}
