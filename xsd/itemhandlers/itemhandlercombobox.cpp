/*
 * Builds combo boxes whose choices come from the item's options, from scripts or from a model
 * supplied later. Handle () fills the box and selects the given value; for an item that may have a
 * data source it also remembers box and item by property and registers a setter. When the model
 * arrives, SetDataSource () swaps it in and selects the value again. Index changes pass through
 * updatePreferences (), so the order of filling, connecting and selecting decides what is recorded
 * as an edit.
 */
#include "itemhandlercombobox.h"
#include <xsd/choices.h>
#include <util/util/signature.h>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QtDebug>
#include <xsd/basesettingsmanager.h>
#include <xsd/scripter.h>
#include <xsd/xmlsettingsdialog.h>
#include "registeredwidgets.h"

namespace Velnor
{
	namespace
	{
		// An empty list gives nothing to choose: the box says so and is disabled.
		void UpdateEmptiness (QComboBox *box)
		{
			const bool empty = !box->count ();
			box->setEnabled (!empty);
			box->setPlaceholderText (empty ?
					QCoreApplication::translate ("Velnor::ItemHandlerCombobox", "None available") :
					QString {});
		}

		void FollowRowCount (QComboBox *box)
		{
			// The text of an empty box is read like any other disabled text.
			auto palette = box->palette ();
			palette.setColor (QPalette::Disabled, QPalette::PlaceholderText,
					palette.color (QPalette::Disabled, QPalette::ButtonText));
			box->setPalette (palette);

			// The connections belong to the model the box has now, so this function has to run
			// again after setModel (). With the box as context they end when it is destroyed.
			const auto model = box->model ();
			const auto update = [box] { UpdateEmptiness (box); };
			QObject::connect (model, &QAbstractItemModel::rowsInserted, box, update);
			QObject::connect (model, &QAbstractItemModel::rowsRemoved, box, update);
			QObject::connect (model, &QAbstractItemModel::modelReset, box, update);
			QObject::connect (model, &QAbstractItemModel::layoutChanged, box, update);
			// Sets the initial state, as the signals report later changes alone.
			UpdateEmptiness (box);
		}
	}

	ItemHandlerCombobox::ItemHandlerCombobox (ItemHandlerFactory *factory)
	: Factory_ { factory }
	{
	}

	bool ItemHandlerCombobox::Accepts (const QDomElement& item) const
	{
		return item.attribute ("type") == "combobox";
	}

	void ItemHandlerCombobox::Handle (const QDomElement& item, QWidget *page, const QVariant& value)
	{
		const auto layout = qobject_cast<QGridLayout*> (page->layout ());
		const auto row = new QHBoxLayout;
		const auto box = new QComboBox { Dialog_ };
		row->addWidget (box);

		Dialog_->SetTooltip (box, item);
		const auto& property = item.attribute ("property");
		box->setObjectName (property);
		box->setSizeAdjustPolicy (QComboBox::AdjustToContents);
		if (item.hasAttribute ("maxVisibleItems"))
			box->setMaxVisibleItems (item.attribute ("maxVisibleItems").toInt ());

		// The comparison ignores case, so "True" works as well.
		const bool dataSource = item.hasAttribute ("mayHaveDataSource") &&
				item.attribute ("mayHaveDataSource").toLower () == "true";
		if (dataSource)
		{
			// The setter is called by property name once a model exists. The lambda holds this, so
			// the handler must outlive the registration.
			Factory_->RegisterDataSourceSetter (property,
					[this] (const QString& prop, QAbstractItemModel *model, Util::XmlSettingsDialog *dialog)
					{
						SetDataSource (prop, model, dialog);
					});
			ComboboxesByProperty_ [property] = box;
			ItemsByProperty_ [property] = item;
		}

		row->addStretch (0);

		if (item.hasAttribute ("moreThisStuff"))
		{
			const auto moreButton = new QPushButton
			{
				QCoreApplication::translate ("Velnor::ItemHandlerBase", "More stuff...")
			};
			row->addWidget (moreButton);
			moreButton->setObjectName (item.attribute ("moreThisStuff"));
			connect (moreButton,
					SIGNAL (released ()),
					Dialog_,
					SLOT (handleMoreThisStuffRequested ()));
		}

		for (auto option = item.firstChildElement ("option");
				!option.isNull ();
				option = option.nextSiblingElement ("option"))
		{
			const auto& images = Dialog_->GetImages (option);
			const auto& name = option.attribute ("name");
			auto text = Dialog_->GetLabel (option);
			// An option without a label shows its name: name "en" gives the text "en" and the data
			// "en". The data is what gets stored and searched for.
			if (text.isEmpty ())
				text = name;

			if (images.isEmpty ())
				box->addItem (text, name);
			else
				box->addItem (QPixmap::fromImage (images.first ()), text, name);

			// addItem () appends, so the new option is the last one.
			const auto pos = box->count () - 1;
			if (option.hasAttribute ("color"))
			{
				QColor color;
				color.setNamedColor (option.attribute ("color"));
				box->setItemData (pos, color, Qt::ForegroundRole);
			}
			if (option.hasAttribute ("bgcolor"))
			{
				QColor color;
				color.setNamedColor (option.attribute ("bgcolor"));
				box->setItemData (pos, color, Qt::BackgroundRole);
			}
		}

		// Connected after the options are added, because the first addItem () moves the index from
		// -1 to 0 and would be recorded as an edit. Index changes from here on, in this method
		// too, reach updatePreferences ().
		connect (box,
				SIGNAL (currentIndexChanged (int)),
				this,
				SLOT (updatePreferences ()));

		const auto& scripts = item.firstChildElement ("scripts");
		if (!scripts.isNull ())
		{
			// Script options follow the fixed ones and likewise keep the option as data and its
			// readable name as text.
			Scripter scripter { scripts, Dialog_->GetDocumentDirectory () };
			for (const auto& value : scripter.GetOptions ())
				box->addItem (scripter.NameForOption (value), value);
		}

		FollowRowCount (box);

		// With a data source the value may well be missing here, as its rows come later; without
		// one a missing value is worth a warning.
		const auto pos = box->findData (value);
		if (pos != -1)
			box->setCurrentIndex (pos);
		else if (!dataSource)
			qWarning () << VELNOR_FUNC_INFO
					<< box
					<< value
					<< "not found (and this item may not have a datasource)";

		const auto label = new QLabel { Dialog_->GetLabel (item) };
		label->setWordWrap (false);

		MarkEditor (box, label->text ());

		const auto gridRow = layout->rowCount ();
		layout->addWidget (label, gridRow, 0, Qt::AlignRight);
		layout->addLayout (row, gridRow, 1);
	}

	void ItemHandlerCombobox::Show (QComboBox *box, const QVariant& value) const
	{
		// The data is matched first and the shown text second, so a value saved by Read () from an
		// entry without data is found again.
		auto pos = box->findData (value);
		if (pos == -1)
		{
			const auto& text = value.toString ();
			if (!text.isNull ())
				pos = box->findText (text, Qt::MatchExactly | Qt::MatchCaseSensitive);
		}

		if (pos != -1)
			box->setCurrentIndex (pos);
		// An empty box waits for its data source, which selects the value then.
		else if (box->count ())
			qWarning () << VELNOR_FUNC_INFO
					<< box
					<< value
					<< "not found";
	}

	QVariant ItemHandlerCombobox::Read (QComboBox *box) const
	{
		// Rows of a supplied model may carry no user data; their text then serves as the value.
		const auto& data = box->currentData ();
		if (data.isNull ())
			return box->currentText ();
		return data;
	}

	void ItemHandlerCombobox::SetDataSource (const QString& property,
			QAbstractItemModel *model, Util::XmlSettingsDialog *dialog)
	{
		const auto box = FindRegisteredWidget (ComboboxesByProperty_, property, VELNOR_FUNC_INFO, "combobox for property");
		if (!box)
			return;

		if (!model)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "no data source for"
					<< property;
			return;
		}

		// Replaces the options the box had. The emptiness tracking has to be attached to the new
		// model.
		box->setModel (model);
		FollowRowCount (box);

		// The value is asked for again, since it may have changed after Handle () ran.
		const auto& value = dialog->GetValue (ItemsByProperty_ [property]);
		const auto pos = Util::FindChoice (*model, value);

		if (pos != -1)
			box->setCurrentIndex (pos);
		else
		{
			// An unset value has nothing to look for.
			if (!value.toString ().isEmpty ())
				qWarning () << VELNOR_FUNC_INFO
						<< box
						<< box->count ()
						<< box->currentIndex ()
						<< value
						<< "not found";
			// A model without rows offers no fallback, so the stored property is left alone until
			// there is something to choose.
			if (box->count ())
				if (const auto manager = Dialog_->GetManagerObject ())
					manager->setProperty (property.toLatin1 ().constData (), Util::GetFallbackChoice (*model));
		}

		// Swapping the model and selecting a row can move the index, which updatePreferences ()
		// records. With a value already set that is no edit by the user, so the record is dropped;
		// with an empty value it stays pending.
		if (!value.toString ().isEmpty ())
			PendingChanges_.remove (property);
	}
}
