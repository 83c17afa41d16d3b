#pragma once

#include <memory>
#include <QWidget>
#include <util/network/localeentry.h>

class QComboBox;

namespace Ui
{
	class AcceptLangWidget;
}

namespace Velnor::Util
{
	class BaseSettingsManager;
}

namespace Velnor::Skelvin
{
	class LocalesModel;

	/** The settings page of the accepted languages, and the holder of the accepted list
	 * and of the header value built from it. The language and country choices are made
	 * when the page is first shown.
	 */
	class AcceptLangWidget : public QWidget
	{
		Q_OBJECT

		const std::unique_ptr<Ui::AcceptLangWidget> Ui_;
		Util::BaseSettingsManager& Settings_;
		LocalesModel * const Model_;
		LocaleEntries_t SavedLocales_;
		QString LocaleStr_;
		bool ChoicesFilled_ = false;
	public:
		explicit AcceptLangWidget (Util::BaseSettingsManager& settings, QWidget *parent = nullptr);
		~AcceptLangWidget () override;

		const QString& GetLocaleString () const;
	protected:
		void showEvent (QShowEvent*) override;
	private:
		void LoadSettings ();
		void SaveSettings () const;
		void RebuildLocaleStr ();
		int GetValue (QComboBox *box) const;
		bool HasEntry (const LocaleEntry&) const;
	public slots:
		void accept ();
		void reject ();
	private slots:
		void on_Add__released ();
		void on_Remove__released ();
		void on_MoveUp__released ();
		void on_MoveDown__released ();
		void on_Language__currentIndexChanged (int);
	};
}
