#pragma once

#include <memory>
#include <QWidget>
#include <QIcon>
#include <QImage>
#include <QPair>
#include <QSet>
#include <QStringList>
#include "xsdconfig.h"

class QStackedWidget;
class QDomDocument;
class QUrl;
class QDomElement;
class QAbstractItemModel;

namespace Velnor
{
	class ItemHandlerBase;
	class ItemHandlerFactory;

namespace Util
{
	class BaseSettingsManager;

	/** The settings pages of one component, built from its XML settings document.
	 *
	 * Binds one settings manager to the document: every item edits one dynamic property of
	 * the manager. Edits are collected by the item handlers and applied by accept() or
	 * discarded by reject().
	 */
	class XSD_API XmlSettingsDialog : public QWidget
	{
		Q_OBJECT

		QStackedWidget *Pages_;
		QStringList PageTitles_;
		QList<QStringList> PageIcons_;
		BaseSettingsManager *Manager_ = nullptr;
		QString DefaultLang_;
		std::shared_ptr<QDomDocument> Document_;
		QList<QWidget*> CustomWidgets_;
		ItemHandlerFactory *Factory_;
		QString Basename_;
		QString TranslationContext_;
		QString DocumentDir_;
		bool DocumentLoaded_ = false;
		// Properties whose default could not be resolved when the document was loaded.
		QSet<QString> UnresolvedDefaults_;
		bool PagesBuilt_ = false;
	public:
		struct LabelTexts
		{
			bool Valid_ = true;
			QPair<bool, QString> Label_;
			QPair<bool, QString> Suffix_;
			QPair<bool, QString> SpecialValue_;
		};

		XmlSettingsDialog ();
		~XmlSettingsDialog () override;

		/** Binds the manager, loads the document registered as name and builds its pages.
		 *
		 * A relative name is looked up in the Qt resources (":/" + name) and in the
		 * "settings" directory of the application directory, never in the current
		 * directory.
		 */
		void RegisterObject (BaseSettingsManager *manager, const QString& name);

		/** The first half of RegisterObject: binds the manager, loads the document and
		 * gives the manager's unset properties the document's values, without editors.
		 *
		 * @return Whether the document was loaded.
		 */
		bool LoadDocument (BaseSettingsManager *manager, const QString& name);

		/** The second half of RegisterObject: builds the pages of the loaded document.
		 * Custom widgets and data sources are set after it.
		 */
		void BuildPages ();
		bool HasPages () const;

		BaseSettingsManager* GetManagerObject () const;

		QString GetXml () const;
		void MergeXml (const QByteArray& xml);

		/** Puts widget into the customwidget placeholder name.
		 *
		 * Links of its labels that would open outside the program (openExternalLinks)
		 * are opened by OpenLink () instead.
		 *
		 * @throws std::runtime_error if there is no such placeholder or more than one.
		 */
		void SetCustomWidget (const QString& name, QWidget *widget);

		/** Opens a link shown on the pages with the desktop's handler (a web browser for
		 * web addresses). When nothing could open it, a message over the page's window
		 * says so.
		 */
		void OpenLink (const QUrl& url);
		void SetDataSource (const QString& property, QAbstractItemModel *model);

		void SetPage (int index);
		QStringList GetPages () const;
		QIcon GetPageIcon (int index) const;

		/** Enables the pages, tabs and editors that match text and disables the rest.
		 *
		 * @return The indexes of the matching pages, ascending.
		 */
		QList<int> HighlightMatches (const QString& text);

		// For the item handlers.
		QString GetLabel (const QDomElement&) const;
		QString GetTooltip (const QDomElement&) const;
		void SetTooltip (QWidget*, const QDomElement&) const;
		LabelTexts GetLabelTexts (const QDomElement&) const;
		QString GetBasename () const;
		/** The directory of the loaded document ("/usr/share/x", ":/foo"), or empty. */
		QString GetDocumentDirectory () const;
		/** The item's value: the manager's, else the one its handler resolves from the item. */
		QVariant GetValue (const QDomElement& item) const;
		void ParseContainer (const QDomElement& element, QWidget *widget);
		QList<QImage> GetImages (const QDomElement&) const;

		bool eventFilter (QObject*, QEvent*) override;
	private:
		QVariant GetValue (const ItemHandlerBase& handler, const QDomElement& item) const;
		static QString ResolveFileName (const QString& name);
		void ApplyDefaults (const QDomElement& container);
		void ParsePage (const QDomElement&);
		void ParseItem (const QDomElement& item, QWidget *widget);
		QString Translate (const QString&) const;
		void UpdateXml (bool whole);
	public slots:
		virtual void accept ();
		virtual void reject ();
	private slots:
		void handleCustomDestroyed ();

		// The push-button and combo-box handlers connect their buttons to these two.
		void handleMoreThisStuffRequested ();
		void handlePushButtonReleased ();

		void handleShowPageRequested (Util::BaseSettingsManager*, const QString&);
	signals:
		void pushButtonClicked (const QString& name);
		void moreThisStuffRequested (const QString& name);
		void showPageRequested (Util::BaseSettingsManager*, const QString&);
	};
}
}
