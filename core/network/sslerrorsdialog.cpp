/*
 * Shows a URL with a tree of its SSL errors and turns the user's answer into two separate results.
 * The dialog result says whether to go on: Ignore accepts and Abort rejects. GetRememberChoice
 * says how widely to remember that answer, and it applies to a refusal as much as to an
 * acceptance.
 */
#include "network/sslerrorsdialog.h"
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <util/network/sslerror2treeitem.h>

namespace Velnor
{
	SslErrorsDialog::SslErrorsDialog (const QString& url, const QList<QSslError>& errors, QWidget *parent)
	: QDialog { parent }
	, RememberNot_ { new QRadioButton { tr ("Don't remember my choice") } }
	, RememberFile_ { new QRadioButton { tr ("Remember my choice for the resource") } }
	, RememberHost_ { new QRadioButton { tr ("Remember my choice for the whole host") } }
	{
		setObjectName ("SslErrorsDialog");
		setWindowTitle (tr ("SSL errors occured"));
		resize (537, 587);

		const auto description = new QLabel { tr ("The following URL has SSL errors:") };
		description->setObjectName ("Description_");

		const auto urlEdit = new QLineEdit { url };
		urlEdit->setObjectName ("UrlEdit_");
		// A read-only line edit shows the URL as plain text and still lets the user select and
		// copy it.
		urlEdit->setReadOnly (true);

		const auto tree = new QTreeWidget;
		tree->setObjectName ("Errors_");
		tree->setHeaderLabels ({ tr ("Name"), tr ("Value") });
		for (const auto& error : errors)
		{
			// An item can be expanded only once it belongs to the tree, so it is added first. The
			// error and its direct children are opened; deeper levels stay folded.
			const auto item = Util::SslError2TreeItem (error);
			tree->addTopLevelItem (item);
			tree->expandItem (item);
			for (int i = 0; i < item->childCount (); ++i)
				tree->expandItem (item->child (i));
		}
		tree->header ()->setSectionResizeMode (0, QHeaderView::ResizeToContents);

		RememberNot_->setObjectName ("RememberNot_");
		RememberFile_->setObjectName ("RememberFile_");
		RememberHost_->setObjectName ("RememberHost_");
		// The widest choice is preselected, so a user who just presses a button has the answer
		// remembered for the whole host.
		RememberHost_->setChecked (true);

		// Radio buttons exclude each other among siblings, so all three need this one parent.
		const auto group = new QGroupBox;
		const auto groupLayout = new QVBoxLayout { group };
		groupLayout->addWidget (RememberNot_);
		groupLayout->addWidget (RememberFile_);
		groupLayout->addWidget (RememberHost_);

		const auto buttons = new QDialogButtonBox { QDialogButtonBox::Abort | QDialogButtonBox::Ignore };
		connect (buttons->button (QDialogButtonBox::Abort), &QPushButton::clicked, this, &QDialog::reject);
		connect (buttons->button (QDialogButtonBox::Ignore), &QPushButton::clicked, this, &QDialog::accept);

		const auto layout = new QVBoxLayout { this };
		layout->addWidget (description);
		layout->addWidget (urlEdit);
		layout->addWidget (new QLabel { tr ("What should we do?") });
		layout->addWidget (tree);
		layout->addWidget (group);
		layout->addWidget (buttons);
	}

	// The host choice is the fallback and needs no test of its own, because one of the three
	// buttons is checked from construction on.
	SslErrorsDialog::RememberChoice SslErrorsDialog::GetRememberChoice () const
	{
		if (RememberNot_->isChecked ())
			return RememberNot;
		if (RememberFile_->isChecked ())
			return RememberFile;
		return RememberHost;
	}
}
