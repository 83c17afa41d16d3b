#pragma once

#include <QObject>
#include <QMap>
#include <QVariant>
#include <QDomElement>
#include <QtDebug>

class QWidget;

namespace Velnor
{
namespace Util
{
	class XmlSettingsDialog;
}

	/** Builds and serves every item of one type of the XML settings document.
	 *
	 * Editors built by a handler carry the item's "property" as object name and the
	 * dynamic properties "ItemHandler" (the handler as QObject*) and "SearchTerms".
	 * Connecting an editor's change signal to updatePreferences() records its edits in
	 * PendingChanges_ and reports them to the manager's OptionSelected.
	 */
	class ItemHandlerBase : public QObject
	{
		Q_OBJECT
	protected:
		QMap<QString, QVariant> PendingChanges_;
		Util::XmlSettingsDialog *Dialog_ = nullptr;
	public:
		virtual bool Accepts (const QDomElement& item) const = 0;
		/** Builds the item's editor on page, showing value: the dialog resolves it once
		 * (the manager's value, else ResolveValue ()) and hands it here.
		 */
		virtual void Handle (const QDomElement& item, QWidget *page, const QVariant& value) = 0;
		virtual QVariant ResolveValue (const QDomElement& item, QVariant value) const = 0;
		virtual void SetValue (QWidget *editor, const QVariant& value) const = 0;
		virtual void UpdateValue (QDomElement& item, const QVariant& value) const = 0;
		virtual QMap<QString, QVariant> GetPendingChanges () const;
		virtual void ClearPendingChanges ();

		void SetDialog (Util::XmlSettingsDialog *dialog);
	protected:
		virtual QVariant GetObjectValue (QObject *editor) const = 0;

		/** Marks editor as built by this handler and sets its search terms. */
		void MarkEditor (QWidget *editor, const QVariant& searchTerms);
	protected slots:
		virtual void updatePreferences ();
	};
}
