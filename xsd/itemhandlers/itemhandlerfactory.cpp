/*
 * Routes settings items to the handlers that build and edit them. The constructor fills Handlers_
 * in dispatch order and gives each handler the dialog; calls that take an XML item then go through
 * FindHandler (), while SetValue () reads the handler from the editor widget itself. Pending
 * changes are collected from, and cleared in, all handlers. Data sources take a separate path: a
 * setter must first be registered under a property name, and SetDataSource () later calls it with
 * the model.
 */
#include "itemhandlerfactory.h"
#include <util/util/signature.h>
#include <QDomElement>
#include <QWidget>
#include <QtDebug>
#include "itemhandlerbase.h"
#include "itemhandlercheckbox.h"
#include "itemhandlerlineedit.h"
#include "itemhandlermultiline.h"
#include "itemhandlergroupbox.h"
#include "itemhandlerspinbox.h"
#include "itemhandlerspinboxdouble.h"
#include "itemhandlerradio.h"
#include "itemhandlercombobox.h"
#include "itemhandlerspinboxrange.h"
#include "itemhandlerpushbutton.h"
#include "itemhandlercustomwidget.h"
#include "itemhandlerpath.h"
#include "itemhandlerfont.h"
#include "itemhandlercolor.h"
#include "itemhandlerdataview.h"
#include "itemhandlerview.h"

namespace Velnor
{
	ItemHandlerFactory::ItemHandlerFactory (Util::XmlSettingsDialog *dialog)
	{
		// Dispatch order: the first handler that accepts an item builds it.
		Handlers_ << std::make_shared<ItemHandlerCheckbox> ();				// 1 checkbox
		Handlers_ << std::make_shared<ItemHandlerLineEdit> ();				// 2 lineedit
		Handlers_ << std::make_shared<ItemHandlerMultiLine> ();				// 3 multiline
		Handlers_ << std::make_shared<ItemHandlerGroupbox> ();				// 4 groupbox, checkable
		Handlers_ << std::make_shared<ItemHandlerSpinbox> ();				// 5 spinbox
		Handlers_ << std::make_shared<ItemHandlerSpinboxDouble> ();			// 6 doublespinbox
		Handlers_ << std::make_shared<ItemHandlerRadio> ();					// 7 radio
		// Gets a factory whose Handlers_ is still being filled, so a handler's constructor must
		// not search it.
		Handlers_ << std::make_shared<ItemHandlerCombobox> (this);			// 8 combobox
		Handlers_ << std::make_shared<ItemHandlerSpinboxRange> ();			// 9 spinboxrange
		Handlers_ << std::make_shared<ItemHandlerPushButton> ();			// 10 pushbutton
		Handlers_ << std::make_shared<ItemHandlerCustomWidget> ();			// 11 customwidget
		Handlers_ << std::make_shared<ItemHandlerPath> ();					// 12 path
		Handlers_ << std::make_shared<ItemHandlerFont> ();					// 13 font
		Handlers_ << std::make_shared<ItemHandlerColor> ();					// 14 color
		Handlers_ << std::make_shared<ItemHandlerDataView> (this);			// 15 dataview
		Handlers_ << std::make_shared<ItemHandlerListView> (this);			// 16 listview
		Handlers_ << std::make_shared<ItemHandlerTreeView> (this);			// 17 treeview

		// Has to happen before an item is handled, because handlers read labels through Dialog_.
		for (const auto& handler : Handlers_)
			handler->SetDialog (dialog);
	}

	ItemHandlerFactory::~ItemHandlerFactory () = default;

	// The pointer stays owned by Handlers_, so callers must not delete it. Accepts () may test
	// more than the type: ItemHandlerGroupbox passes over a "groupbox" item that lacks
	// checkable="true".
	ItemHandlerBase* ItemHandlerFactory::FindHandler (const QDomElement& item) const
	{
		for (const auto& handler : Handlers_)
			if (handler->Accepts (item))
				return handler.get ();
		return nullptr;
	}

	QVariant ItemHandlerFactory::ResolveValue (const QDomElement& item, QVariant value) const
	{
		if (const auto handler = FindHandler (item))
			return handler->ResolveValue (item, value);
		// No handler accepts the item: the caller gets an invalid QVariant, not the value it
		// passed in.
		return {};
	}

	bool ItemHandlerFactory::UpdateValue (QDomElement& item, const QVariant& value) const
	{
		if (const auto handler = FindHandler (item))
		{
			handler->UpdateValue (item, value);
			return true;
		}
		// The item is left unchanged, and false tells the caller so.
		return false;
	}

	void ItemHandlerFactory::SetValue (QWidget *editor, const QVariant& value) const
	{
		// A widget without this property gives a null object, which the cast keeps null, so the
		// call ends in the warning. The editor itself must not be null.
		const auto object = editor->property ("ItemHandler").value<QObject*> ();
		if (const auto handler = qobject_cast<ItemHandlerBase*> (object))
		{
			handler->SetValue (editor, value);
			return;
		}

		qWarning () << VELNOR_FUNC_INFO
				<< "ItemHandler property for widget is not set"
				<< editor;
	}

	QMap<QString, QVariant> ItemHandlerFactory::GetPendingChanges () const
	{
		// A name recorded by two handlers is kept twice, the later handler's entry first.
		QMultiMap<QString, QVariant> result;
		// If the first and second handlers both record "x", value ("x") on the result gives the
		// second one's entry.
		for (const auto& handler : Handlers_)
			result.unite (QMultiMap<QString, QVariant> { handler->GetPendingChanges () });
		return std::move (result);
	}

	void ItemHandlerFactory::ClearPendingChanges ()
	{
		for (const auto& handler : Handlers_)
			handler->ClearPendingChanges ();
	}

	void ItemHandlerFactory::RegisterDataSourceSetter (const QString& property, DataSourceSetter setter)
	{
		// Registering a property again replaces its earlier setter.
		DataSourceSetters_ [property] = std::move (setter);
	}

	void ItemHandlerFactory::SetDataSource (const QString& property,
			QAbstractItemModel *model, Util::XmlSettingsDialog *dialog)
	{
		// Looks up without inserting; operator[] would add an empty setter for an unknown
		// property.
		const auto pos = DataSourceSetters_.constFind (property);
		if (pos == DataSourceSetters_.constEnd ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "there is no such registered datasource setter for property"
					<< property
					<< "; registered datasources:"
					<< DataSourceSetters_.keys ();
			return;
		}

		(*pos) (property, model, dialog);
	}
}
