/*
 * Keeps a line of separated tags in step with a completer popup and a check-list dialog. Typing
 * goes through keyPressEvent, which hands the fragment at the cursor to the completer, and a
 * chosen completion comes back to insertTag. Once a selector is added, text changes set its ticks,
 * and a tick made there rewrites the text through handleSelectionChanged. The round trip ends
 * because the selector takes ticks from text without signalling.
 */
#include "tagslineedit.h"
#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QToolButton>
#include <util/gui/lineeditbuttonmanager.h>
#include <util/sys/iconthemelock.h>
#include "categoryselector.h"
#include "tagscompleter.h"

namespace Velnor::Util
{
	TagsLineEdit::TagsLineEdit (QWidget *parent)
	: QLineEdit { parent }
	{
	}

	TagsLineEdit::~TagsLineEdit ()
	{
		// The QPointer is null if the parent widget has already deleted the selector, so nothing
		// is deleted twice.
		delete CategorySelector_;
	}

	void TagsLineEdit::AddSelector (LineEditButtonManager *manager)
	{
		delete CategorySelector_;
		CategorySelector_ = new CategorySelector { parentWidget () };
		CategorySelector_->SetSeparator (Separator_);
		CategorySelector_->hide ();

		QStringList allTags;
		// The list comes from the completer's present model, so the completer and any model
		// override must be set beforehand.
		if (const auto model = Completer_ ? Completer_->model () : nullptr)
		{
			// The model is known only as a QAbstractItemModel, so the signal is looked up by name;
			// a model without it gives just its present rows.
			if (model->metaObject ()->indexOfSignal ("tagsUpdated(QStringList)") >= 0)
				connect (model,
						SIGNAL (tagsUpdated (QStringList)),
						this,
						SLOT (handleTagsUpdated (QStringList)));

			for (int i = 0, rows = model->rowCount (); i < rows; ++i)
				allTags << model->index (i, 0).data ().toString ();
		}
		handleTagsUpdated (allTags);

		connect (CategorySelector_,
				&CategorySelector::tagsSelectionChanged,
				this,
				&TagsLineEdit::handleSelectionChanged);
		connect (this,
				&QLineEdit::textChanged,
				CategorySelector_,
				&CategorySelector::lineTextChanged);

		if (!manager)
			manager = new LineEditButtonManager { this };

		const auto button = new QToolButton { this };
		button->setIconSize ({ 16, 16 });
		button->setIcon (GetThemeIconLocked ("mail-tagged"));
		button->setCursor (Qt::ArrowCursor);
		button->setStyleSheet ("QToolButton { border: none; padding: 0px; }");
		manager->Add (button);
		connect (button,
				&QToolButton::clicked,
				this,
				&TagsLineEdit::showSelector);
	}

	QString TagsLineEdit::GetSeparator () const
	{
		return Separator_;
	}

	void TagsLineEdit::SetSeparator (const QString& separator)
	{
		Separator_ = separator;
		if (CategorySelector_)
			CategorySelector_->SetSeparator (separator);
	}

	void TagsLineEdit::SetCompleter (TagsCompleter *completer)
	{
		// Otherwise the former completer would go on inserting its choices here.
		if (Completer_)
			disconnect (Completer_,
					nullptr,
					this,
					nullptr);

		Completer_ = completer;
		if (!completer)
			return;

		completer->setWidget (this);
		completer->setCompletionMode (QCompleter::PopupCompletion);
		connect (completer,
				qOverload<const QString&> (&QCompleter::activated),
				this,
				&TagsLineEdit::insertTag);
	}

	QString TagsLineEdit::textUnderCursor () const
	{
		auto pattern = QRegularExpression::escape (Separator_);
		// The escaped blank becomes optional space: "; " turns into "\;\s*", which also finds a
		// bare ";".
		pattern.replace ("\\ ", "\\s*");
		const QRegularExpression rx { pattern };

		const auto& wholeText = text ();
		const int pos = cursorPosition () - 1;

		const auto& after = rx.match (wholeText, std::max (pos, 0));
		const int end = after.hasMatch () ? after.capturedStart () : wholeText.size ();

		int start = 0;
		auto it = rx.globalMatch (wholeText);
		while (it.hasNext ())
		{
			const auto& match = it.next ();
			if (match.capturedStart () > pos)
				break;
			// The fragment begins at the separator itself: in "work; home" with the cursor at 10,
			// start is 4 and end is 10, giving "; home"; with the cursor at 2 the result is
			// "work".
			start = match.capturedStart ();
		}

		return wholeText.mid (start, end - start);
	}

	void TagsLineEdit::insertTag (const QString& tag)
	{
		// A completer can be attached to another edit by now; that edit takes the choice.
		if (!Completer_ || Completer_->widget () != this)
			return;

		auto wholeText = text ();
		// Matters for a tag that contains the separator: with the text "a; b" and the tag "a; bc",
		// keeping the text would give "a; a; bc".
		if (tag.startsWith (wholeText))
			wholeText.clear ();

		const int pos = wholeText.lastIndexOf (Separator_);
		if (pos == -1)
			wholeText.clear ();
		else
			wholeText = wholeText.left (pos) + Separator_;

		wholeText += tag;
		setText (wholeText.simplified ());
		emit tagsChosen ();
	}

	void TagsLineEdit::handleTagsUpdated (const QStringList& allTags)
	{
		if (!CategorySelector_)
			return;

		// New possible tags never rewrite what the user typed: the ticks follow the text.
		const QSignalBlocker blocker { CategorySelector_ };
		CategorySelector_->setPossibleSelections (allTags, true);
		CategorySelector_->lineTextChanged (text ());
	}

	void TagsLineEdit::setTags (const QStringList& tags)
	{
		setText (tags.join (Separator_));
		// Setting an unchanged text sends no textChanged, so the ticks are also set directly.
		if (CategorySelector_)
			CategorySelector_->SetSelections (tags);
	}

	void TagsLineEdit::handleSelectionChanged (const QStringList& tags)
	{
		setText (tags.join (Separator_));
		emit tagsChosen ();
	}

	void TagsLineEdit::showSelector ()
	{
		if (!CategorySelector_)
			return;
		CategorySelector_->move (QCursor::pos ());
		CategorySelector_->show ();
	}

	void TagsLineEdit::keyPressEvent (QKeyEvent *event)
	{
		if (Completer_ && Completer_->popup ()->isVisible ())
			switch (event->key ())
			{
			case Qt::Key_Escape:
			case Qt::Key_Tab:
			case Qt::Key_Backtab:
			case Qt::Key_Return:
			case Qt::Key_Enter:
				// QCompleter passes these keys to the edit first; ignoring them leaves them to the
				// popup's own handling.
				event->ignore ();
				return;
			default:
				break;
			}

		// The base class goes first so that the prefix below already holds the typed character.
		QLineEdit::keyPressEvent (event);

		if (!Completer_)
			return;

		const auto mods = event->modifiers ();
		if (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
			return;
		if (mods == Qt::MetaModifier && event->text ().isEmpty ())
			return;

		Completer_->setCompletionPrefix (textUnderCursor ());
		Completer_->popup ()->setCurrentIndex (Completer_->completionModel ()->index (0, 0));
		Completer_->complete ();
	}

	void TagsLineEdit::focusInEvent (QFocusEvent *event)
	{
		// Claims the completer for the edit in focus, which insertTag checks.
		if (Completer_)
			Completer_->setWidget (this);
		QLineEdit::focusInEvent (event);
	}

	void TagsLineEdit::contextMenuEvent (QContextMenuEvent *event)
	{
		if (!CategorySelector_)
		{
			QLineEdit::contextMenuEvent (event);
			return;
		}

		// With a selector present, it takes the place of the standard edit menu.
		CategorySelector_->move (event->globalPos ());
		CategorySelector_->show ();
	}
}
