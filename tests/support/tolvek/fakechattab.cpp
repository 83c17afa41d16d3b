/*
 * Builds a tab around one text editor and returns its entry, or null once that entry is destroyed.
 */
#include "fakechattab.h"
#include <QTextEdit>
#include <QVBoxLayout>

namespace Velnor::TestSupport
{
	FakeChatTab::FakeChatTab (QObject *entry)
	: Edit_ { new QTextEdit { this } }
	, Entry_ { entry }
	{
		const auto layout = new QVBoxLayout { this };
		layout->addWidget (Edit_);
	}

	QObject* FakeChatTab::GetEntry () const
	{
		return Entry_;
	}

	QTextEdit* FakeChatTab::getMsgEdit ()
	{
		return Edit_;
	}
}
