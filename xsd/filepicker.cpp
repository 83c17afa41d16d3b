/*
 * Lets the user type a path or pick one in a file dialog, with the line edit holding the single
 * copy of the path. Typing and choosing both end in textChanged (), while SetText () stays silent.
 */
#include "filepicker.h"
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include "pickerlayout.h"

namespace Velnor
{
	FilePicker::FilePicker (Type type, QWidget *parent)
	: QWidget { parent }
	, LineEdit_ { new QLineEdit { this } }
	, BrowseButton_ { new QPushButton { tr ("Browse..."), this } }
	, Type_ { type }
	{
		LayOutPicker (this, LineEdit_, BrowseButton_);

		connect (BrowseButton_,
				&QPushButton::released,
				this,
				&FilePicker::chooseFile);
		// textEdited fires for typing but not for setText (), which keeps SetText () silent and is
		// why chooseFile () emits the signal itself.
		connect (LineEdit_,
				&QLineEdit::textEdited,
				this,
				&FilePicker::textChanged);

		LineEdit_->setMinimumWidth (QFontMetrics { QApplication::font () }
				.horizontalAdvance (QStringLiteral ("thisismaybeadefaultsettingstring,dont")));
	}

	void FilePicker::SetText (const QString& text)
	{
		LineEdit_->setText (text);
	}

	QString FilePicker::GetText () const
	{
		return LineEdit_->text ();
	}

	void FilePicker::SetClearOnCancel (bool clear)
	{
		ClearOnCancel_ = clear;
	}

	void FilePicker::SetFilter (const QString& filter)
	{
		Filter_ = filter;
	}

	void FilePicker::chooseFile ()
	{
		const auto& start = LineEdit_->text ();

		QString result;
		switch (Type_)
		{
		case Type::OpenFileName:
			result = QFileDialog::getOpenFileName (this, tr ("Select file"), start, Filter_);
			break;
		case Type::SaveFileName:
			result = QFileDialog::getSaveFileName (this, tr ("Select file"), start, Filter_);
			break;
		case Type::ExistingDirectory:
			result = QFileDialog::getExistingDirectory (this,
					tr ("Select directory"), start, QFileDialog::Options {});
			break;
		}

		// A cancelled dialog returns an empty string. With ClearOnCancel_ set it falls through, so
		// the text is cleared and textChanged () carries the empty path.
		if (result.isEmpty () && !ClearOnCancel_)
			return;

		LineEdit_->setText (result);
		emit textChanged (result);
	}
}
