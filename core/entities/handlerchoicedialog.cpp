/*
 * Shows the plug-ins that could take an entity as radio buttons and lets the user pick one, with a
 * save directory for downloaders. Entries are added one by one; the first is preselected and fills
 * the location box, and later clicks refill it for the plug-in clicked. Plug-in IDs stored on the
 * buttons lead back to the plug-ins and to their lists of past directories in the settings.
 * Reading the chosen file name also updates those lists, so it should follow an accepted dialog.
 */
#include "entities/handlerchoicedialog.h"
#include <util/util/signature.h>
#include <util/util/settingsstorefile.h>
#include <stdexcept>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QtDebug>
#include <interfaces/iinfo.h>
#include <interfaces/idownload.h>
#include <interfaces/ientityhandler.h>
#include <interfaces/core/ipluginsmanager.h>

namespace Velnor
{
	namespace
	{
		// Each call opens a settings object of its own, so a group begun on one does not affect
		// keys read through another.
		std::shared_ptr<QSettings> OpenCoreSettings ()
		{
			return std::shared_ptr<QSettings> { Util::NewSettingsStore (QCoreApplication::organizationName (),
					QCoreApplication::applicationName ()) };
		}
	}

	HandlerChoiceDialog::HandlerChoiceDialog (const QString& text, IPluginsManager *pm, QWidget *parent)
	: QDialog { parent }
	, Buttons_ { new QButtonGroup }
	, PM_ { pm }
	{
		setObjectName ("HandlerChoiceDialog");
		setWindowTitle (tr ("Choose entity handler"));
		resize (530, 176);

		const auto layout = new QVBoxLayout { this };
		layout->setObjectName ("verticalLayout");

		const auto detected = new QLabel { tr ("Velnor has detected an entity:") };
		detected->setObjectName ("label_3");
		layout->addWidget (detected);

		Ui_.EntityLabel_ = new QLabel { "TextLabel" };
		Ui_.EntityLabel_->setObjectName ("EntityLabel_");
		Ui_.EntityLabel_->setTextFormat (Qt::RichText);
		layout->addWidget (Ui_.EntityLabel_);

		Ui_.DownloadersLabel_ = new QLabel { tr ("It could be downloaded by:") };
		Ui_.DownloadersLabel_->setObjectName ("DownloadersLabel_");
		layout->addWidget (Ui_.DownloadersLabel_);
		Ui_.DownloadersLayout_ = new QVBoxLayout;
		Ui_.DownloadersLayout_->setObjectName ("DownloadersLayout_");
		layout->addLayout (Ui_.DownloadersLayout_);

		Ui_.HandlersLabel_ = new QLabel { tr ("It could be handled by:") };
		Ui_.HandlersLabel_->setObjectName ("HandlersLabel_");
		layout->addWidget (Ui_.HandlersLabel_);
		Ui_.HandlersLayout_ = new QVBoxLayout;
		Ui_.HandlersLayout_->setObjectName ("HandlersLayout_");
		layout->addLayout (Ui_.HandlersLayout_);

		const auto locLayout = new QHBoxLayout;
		locLayout->setObjectName ("horizontalLayout");
		const auto saveTo = new QLabel { tr ("Save to:") };
		saveTo->setObjectName ("label");
		locLayout->addWidget (saveTo);
		Ui_.LocationsBox_ = new QComboBox;
		Ui_.LocationsBox_->setObjectName ("LocationsBox_");
		Ui_.LocationsBox_->setSizePolicy (QSizePolicy::Expanding, QSizePolicy::Fixed);
		Ui_.LocationsBox_->setFrame (true);
		// This empty item is the free slot: it stays at index 0 through every refill, and Browse
		// writes the picked directory into it.
		Ui_.LocationsBox_->addItem (QString {});
		locLayout->addWidget (Ui_.LocationsBox_);
		Ui_.BrowseButton_ = new QPushButton { tr ("Browse...") };
		Ui_.BrowseButton_->setObjectName ("BrowseButton_");
		locLayout->addWidget (Ui_.BrowseButton_);
		layout->addLayout (locLayout);

		layout->addItem (new QSpacerItem { 20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding });

		const auto box = new QDialogButtonBox { QDialogButtonBox::Ok | QDialogButtonBox::Cancel };
		box->setObjectName ("buttonBox");
		connect (box, &QDialogButtonBox::accepted, this, &QDialog::accept);
		connect (box, &QDialogButtonBox::rejected, this, &QDialog::reject);
		layout->addWidget (box);

		// Comes after the naming and the layout work, because it searches the dialog's children by
		// name: on_BrowseButton__released belongs to "BrowseButton_" and its signal released.
		QMetaObject::connectSlotsByName (this);

		Ui_.EntityLabel_->setText (text);
		// Each heading stays hidden until an entry of its kind is added.
		Ui_.DownloadersLabel_->hide ();
		Ui_.HandlersLabel_->hide ();

		// Emitted when the user releases a button, not when code checks one, so AddCommon fills
		// the box itself for the preselected entry.
		connect (Buttons_,
				&QButtonGroup::idReleased,
				this,
				&HandlerChoiceDialog::populateLocationsBox);
	}

	HandlerChoiceDialog::~HandlerChoiceDialog ()
	{
		// The group was created without a parent, so nothing else deletes it.
		delete Buttons_;
	}

	// Makes the radio button for either role; null means that there is no plug-in info or that
	// querying it threw. The name, description and icon are fetched before the button is created,
	// so a failed query leaves no half-made entry behind.
	QRadioButton* HandlerChoiceDialog::AddCommon (const IInfo *info, const QString& addedAs)
	{
		if (!info)
			return nullptr;

		QString name;
		QString description;
		QIcon icon;
		try
		{
			name = info->GetName ();
			description = info->GetInfo ();
			icon = info->GetIcon ();
		}
		catch (const std::exception& e)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "could not query"
					<< e.what ()
					<< info;
			return nullptr;
		}
		catch (...)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "could not query"
					<< info;
			return nullptr;
		}

		const auto but = new QRadioButton { name, this };
		but->setToolTip (description);
		but->setIconSize ({ 32, 32 });
		but->setIcon (icon);
		// The role and the plug-in ID travel with the button; the location box, the selection and
		// the saved paths all read them from there.
		but->setProperty ("AddedAs", addedAs);
		but->setProperty ("PluginID", info->GetUniqueID ());

		if (Buttons_->buttons ().isEmpty ())
			but->setChecked (true);

		Buttons_->addButton (but);
		Infos_ [name] = const_cast<IInfo*> (info);

		// Both maps are still empty just for the first entry, since the Add overloads fill them
		// after this method returns. The button must already be in the group, because filling the
		// box asks the group for its checked button.
		if (Downloaders_.isEmpty () && Handlers_.isEmpty ())
			populateLocationsBox ();

		return but;
	}

	bool HandlerChoiceDialog::Add (const IInfo *info, IDownload *download)
	{
		if (!download)
			return false;

		const auto but = AddCommon (info, "IDownload");
		if (!but)
			return false;

		Ui_.DownloadersLayout_->addWidget (but);
		Ui_.DownloadersLabel_->show ();
		Downloaders_ [but->text ()] = download;
		return true;
	}

	bool HandlerChoiceDialog::Add (const IInfo *info, IEntityHandler *handler)
	{
		if (!handler)
			return false;

		const auto but = AddCommon (info, "IEntityHandler");
		if (!but)
			return false;

		Ui_.HandlersLayout_->addWidget (but);
		Ui_.HandlersLabel_->show ();
		Handlers_ [but->text ()] = handler;
		return true;
	}

	// Offers a plug-in in each role it implements, so one with both gets two buttons. Add stands
	// first in each expression so that an earlier success does not short-circuit it.
	bool HandlerChoiceDialog::Add (QObject *plugin)
	{
		const auto info = qobject_cast<IInfo*> (plugin);
		bool added = false;
		if (const auto dl = qobject_cast<IDownload*> (plugin))
			added = Add (info, dl) || added;
		if (const auto eh = qobject_cast<IEntityHandler*> (plugin))
			added = Add (info, eh) || added;
		return added;
	}

	// Does not refresh the box. The suggestion is read when the box is next filled, so set it
	// before adding entries.
	void HandlerChoiceDialog::SetFilenameSuggestion (const QString& suggestion)
	{
		Suggestion_ = suggestion;
	}

	QObject* HandlerChoiceDialog::GetSelected () const
	{
		const auto checked = Buttons_->checkedButton ();
		if (!checked)
			return nullptr;

		return PM_ ? PM_->GetPluginByID (checked->property ("PluginID").toByteArray ()) : nullptr;
	}

	// Opens the directory picker when the free slot is selected and still empty. An empty result
	// means that no location was chosen, and then nothing is stored.
	QString HandlerChoiceDialog::GetFilename ()
	{
		if (Ui_.LocationsBox_->currentIndex () == 0 &&
				Ui_.LocationsBox_->currentText ().isEmpty ())
			on_BrowseButton__released ();

		const auto& name = Ui_.LocationsBox_->currentText ();
		if (name.isEmpty ())
			return {};

		const auto checked = Buttons_->checkedButton ();
		const auto& plugin = checked ?
				QString::fromLatin1 (checked->property ("PluginID").toByteArray ()) :
				QString {};

		const auto settings = OpenCoreSettings ();
		// Written before the group is opened, so this key is shared by all plug-ins, whereas the
		// lists below are kept per plug-in.
		settings->setValue ("PreviousEntitySavePath", name);

		settings->beginGroup ("SavePaths");
		auto pluginTexts = settings->value (plugin).toStringList ();
		// Removing before prepending keeps the list free of duplicates with the latest path first:
		// saving to B turns A, B, C into B, A, C. At most 20 paths are kept.
		pluginTexts.removeAll (name);
		pluginTexts.prepend (name);
		pluginTexts = pluginTexts.mid (0, 20);
		settings->setValue (plugin, pluginTexts);
		settings->endGroup ();

		return name;
	}

	int HandlerChoiceDialog::NumChoices () const
	{
		return Buttons_->buttons ().size ();
	}

	// A plug-in offered in both roles has two buttons with the same text, so the stored role
	// decides whether the checked one stands for a download.
	IDownload* HandlerChoiceDialog::GetDownload ()
	{
		const auto checked = Buttons_->checkedButton ();
		if (!checked || checked->property ("AddedAs").toString () != "IDownload")
			return nullptr;
		return Downloaders_.value (checked->text ());
	}

	IEntityHandler* HandlerChoiceDialog::GetEntityHandler ()
	{
		const auto checked = Buttons_->checkedButton ();
		return checked ? Handlers_.value (checked->text ()) : nullptr;
	}

	QList<IEntityHandler*> HandlerChoiceDialog::GetAllEntityHandlers ()
	{
		return Handlers_.values ();
	}

	IDownload* HandlerChoiceDialog::GetFirstDownload ()
	{
		return Downloaders_.isEmpty () ? nullptr : Downloaders_.first ();
	}

	IEntityHandler* HandlerChoiceDialog::GetFirstEntityHandler ()
	{
		return Handlers_.isEmpty () ? nullptr : Handlers_.first ();
	}

	QStringList HandlerChoiceDialog::GetPluginSavePaths (const QString& plugin) const
	{
		const auto settings = OpenCoreSettings ();
		settings->beginGroup ("SavePaths");
		const auto& result = settings->value (plugin).toStringList ();
		settings->endGroup ();
		return result;
	}

	// Rebuilds everything after the free slot for the checked plug-in: a separator, the suggestion
	// if there is one, the plug-in's own recent paths, then paths used with other plug-ins. For a
	// handler, which needs no save location, the box and the button are disabled instead.
	void HandlerChoiceDialog::populateLocationsBox ()
	{
		while (Ui_.LocationsBox_->count () > 1)
			Ui_.LocationsBox_->removeItem (1);

		const auto checked = Buttons_->checkedButton ();
		if (!checked)
			return;

		if (checked->property ("AddedAs").toString () == "IEntityHandler")
		{
			Ui_.LocationsBox_->setEnabled (false);
			Ui_.BrowseButton_->setEnabled (false);
			return;
		}

		Ui_.LocationsBox_->setEnabled (true);
		Ui_.BrowseButton_->setEnabled (true);

		// With just the free slot left, the separator lands at index 1 and the next item at index
		// 2, which the selections below rely on.
		Ui_.LocationsBox_->insertSeparator (1);
		if (!Suggestion_.isEmpty ())
			Ui_.LocationsBox_->addItem (Suggestion_);

		const auto& plugin = QString::fromLatin1 (checked->property ("PluginID").toByteArray ());
		// Up to 20 paths are stored for a plug-in, but only the 7 latest are offered.
		const auto& pluginTexts = GetPluginSavePaths (plugin).mid (0, 7);

		const auto settings = OpenCoreSettings ();
		settings->beginGroup ("SavePaths");
		auto keys = settings->childKeys ();
		settings->endGroup ();
		keys.removeAll (plugin);

		QList<QStringList> otherLists;
		for (const auto& key : keys)
		{
			auto paths = GetPluginSavePaths (key);
			// Paths already offered as the plug-in's own are not repeated among the others.
			for (const auto& own : pluginTexts)
				paths.removeAll (own);
			otherLists << paths;
		}

		QStringList otherTexts;
		bool tookAny = true;
		// Takes one path from each list in turn, so that a long list does not crowd out the rest.
		// The limit is checked between rounds and can be passed: three long lists give 15 after
		// five rounds, and a sixth makes 18.
		while (tookAny && otherTexts.size () < 16)
		{
			tookAny = false;
			for (auto& list : otherLists)
				if (!list.isEmpty ())
				{
					otherTexts << list.takeFirst ();
					tookAny = true;
				}
		}

		if (!pluginTexts.isEmpty ())
		{
			Ui_.LocationsBox_->addItems (pluginTexts);
			if (!otherTexts.isEmpty ())
				Ui_.LocationsBox_->insertSeparator (Ui_.LocationsBox_->count ());
		}
		Ui_.LocationsBox_->addItems (otherTexts);

		if (!Suggestion_.isEmpty ())
		{
			Ui_.LocationsBox_->setCurrentIndex (2);
			return;
		}

		// The last path saved with any plug-in is preferred if it is among the own paths shown.
		// With own paths A and B and last path B, item 3 is selected; otherwise the first own
		// path, item 2, is.
		const auto& prev = OpenCoreSettings ()->value ("PreviousEntitySavePath").toString ();
		if (!prev.isEmpty () && pluginTexts.contains (prev))
		{
			const auto pos = Ui_.LocationsBox_->findText (prev, Qt::MatchExactly | Qt::MatchCaseSensitive);
			if (pos >= 0)
			{
				Ui_.LocationsBox_->setCurrentIndex (pos);
				return;
			}
		}

		// Item 0 is the free slot and item 1 the separator.
		if (!pluginTexts.isEmpty ())
			Ui_.LocationsBox_->setCurrentIndex (2);
	}

	void HandlerChoiceDialog::on_BrowseButton__released ()
	{
		const auto checked = Buttons_->checkedButton ();
		if (!checked)
			return;

		// Without a suggestion the picker starts at the plug-in's latest saved path, or at the
		// home directory if it has none.
		if (Suggestion_.isEmpty ())
		{
			const auto& plugin = QString::fromLatin1 (checked->property ("PluginID").toByteArray ());
			const auto& paths = GetPluginSavePaths (plugin);
			Suggestion_ = paths.isEmpty () ? QDir::homePath () : paths.first ();
		}

		const auto& dir = QFileDialog::getExistingDirectory (nullptr,
				tr ("Select save location"),
				Suggestion_,
				QFileDialog::ShowDirsOnly);
		if (dir.isEmpty ())
			return;

		// The picked directory goes into the free slot and is selected, so GetFilename returns it.
		// A cancelled picker has left the box unchanged.
		Ui_.LocationsBox_->setCurrentIndex (0);
		Ui_.LocationsBox_->setItemText (0, dir);
	}
}
