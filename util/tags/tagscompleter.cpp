/*
 * Turns the text around an edit's cursor into the prefix looked up in a completion model; the
 * process-wide model is read once, at construction.
 */
#include "tagscompleter.h"
#include "tagslineedit.h"

namespace Velnor::Util
{
	QAbstractItemModel *TagsCompleter::CompletionModel_ = nullptr;

	TagsCompleter::TagsCompleter (TagsLineEdit *edit)
	: QCompleter { edit }
	, Edit_ { edit }
	{
		setCompletionRole (Qt::DisplayRole);
		setModel (CompletionModel_);
		edit->SetCompleter (this);
	}

	void TagsCompleter::OverrideModel (QAbstractItemModel *model)
	{
		setModel (model);
	}

	QStringList TagsCompleter::splitPath (const QString& path) const
	{
		QStringList result;
		// Trimming the separator to ";" lets "; ho" yield "ho".
		for (const auto& part : path.split (Edit_->GetSeparator ().trimmed (), Qt::SkipEmptyParts))
			result << part.trimmed ();
		return result;
	}
}
