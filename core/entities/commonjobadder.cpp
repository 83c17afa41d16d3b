/*
 * Builds a small modal-style form in code, with one text line and a file picker, and gives the
 * text back to whoever opened it. The constructor lays out the widgets, wires the buttons and
 * pre-fills the line from the settings. The browse slot then overwrites the line and stores the
 * picked file, so the next dialog starts from it. Text that is merely typed is not stored.
 */
#include "entities/commonjobadder.h"
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include "shell/xmlsettingsmanager.h"

namespace Velnor
{
	// The settings object is kept as a plain pointer and used again by the browse slot, so one
	// passed in must outlive the dialog.
	CommonJobAdder::CommonJobAdder (QWidget *parent, Util::BaseSettingsManager *settings)
	: QDialog { parent }
	, Settings_ { settings ? settings : &XmlSettingsManager::Instance () }
	, What_ { new QLineEdit }
	{
		setObjectName ("CommonJobAdder");
		resize (590, 60);
		setWindowIcon (QIcon { ":/resources/images/velnor.svg" });
		setWindowTitle (tr ("Add task"));

		const auto label = new QLabel { tr ("Entity:") };
		label->setObjectName ("label");
		label->setAlignment (Qt::AlignLeft | Qt::AlignTop);

		What_->setObjectName ("What_");
		const auto& hint = tr ("Enter URL or file name or any other thing you believe Velnor can handle.");
		What_->setToolTip (hint);
		What_->setPlaceholderText (hint);

		const auto browse = new QPushButton { tr ("Browse...") };
		browse->setObjectName ("Browse_");

		const auto row = new QHBoxLayout;
		row->setObjectName ("horizontalLayout");
		row->addWidget (label);
		row->addWidget (What_);
		row->addWidget (browse);

		const auto buttons = new QDialogButtonBox { QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal };
		buttons->setObjectName ("buttonBox");
		connect (buttons,
				&QDialogButtonBox::accepted,
				this,
				&QDialog::accept);
		connect (buttons,
				&QDialogButtonBox::rejected,
				this,
				&QDialog::reject);

		const auto layout = new QVBoxLayout { this };
		layout->setObjectName ("verticalLayout");
		// Adding the row to the dialog's own layout makes the label, line and button children of
		// the dialog.
		layout->addLayout (row);
		layout->addItem (new QSpacerItem { 20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding });
		layout->addWidget (buttons);

		// Needs the button to be a named child by now: on_Browse__released splits into the object
		// "Browse_" and its signal released.
		QMetaObject::connectSlotsByName (this);

		// Read without storing: an empty value stored here would be the Browse
		// button's starting place instead of the home directory.
		const auto& last = Settings_->property ("LastWhatFolder").toString ();
		if (!last.isEmpty ())
			What_->setText (last);
	}

	QString CommonJobAdder::GetString () const
	{
		return What_->text ();
	}

	void CommonJobAdder::on_Browse__released ()
	{
		const auto& start = Settings_->Property ("LastWhatFolder", QDir::homePath ()).toString ();
		const auto& name = QFileDialog::getOpenFileName (this, tr ("Select file"), start);
		// A cancelled picker gives an empty name, which leaves both the typed text and the
		// remembered file alone.
		if (name.isEmpty ())
			return;

		What_->setText (name);
		Settings_->setProperty ("LastWhatFolder", name);
	}
}
