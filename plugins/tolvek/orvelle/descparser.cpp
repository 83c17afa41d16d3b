/*
 * Loads an XML file into a hash of command names with their texts, then copies the matching pair
 * into each command given to the call operator. If the file cannot be opened or parsed, the hash
 * stays empty, so each lookup logs a warning and leaves its command unchanged.
 */
#include "descparser.h"
#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QtDebug>
#include <interfaces/tolvek/iprovidecommands.h>

namespace Velnor::Tolvek::Orvelle
{
	const QString DescParser::DefaultPath = ":/tolvek/orvelle/resources/data/descriptions.xml";

	DescParser::DescParser (const QString& path)
	{
		QFile file { path };
		if (!file.open (QIODevice::ReadOnly))
		{
			qWarning () << Q_FUNC_INFO
					<< "unable to open descriptions file"
					<< file.errorString ();
			return;
		}

		QDomDocument doc;
		QString msg;
		int line = 0;
		int col = 0;
		if (!doc.setContent (&file, &msg, &line, &col))
		{
			qWarning () << Q_FUNC_INFO
					<< "cannot parse descriptions file"
					<< msg
					<< line
					<< col;
			return;
		}

		for (auto elem = doc.documentElement ().firstChildElement ("command");
				!elem.isNull (); elem = elem.nextSiblingElement ("command"))
		{
			const auto& name = elem.attribute ("name");
			const auto& desc = elem.firstChildElement ("desc").text ();
			const auto& help = elem.firstChildElement ("help").text ();
			const auto& descUtf8 = desc.toUtf8 ();
			// Only the description goes through translation, with its UTF-8 text as the key. A
			// repeated command name replaces the earlier pair.
			Cmd2Desc_ [name] = { QCoreApplication::translate ("descriptions", descUtf8.constData ()), help };
		}
	}

	void DescParser::operator() (StaticCommand& command) const
	{
		// Just the first name is the key: a command named /subject and /topic is looked up as
		// /subject.
		const auto& key = command.Names_.value (0);
		const auto pos = Cmd2Desc_.find (key);
		if (pos == Cmd2Desc_.end ())
		{
			qWarning () << Q_FUNC_INFO
					<< "no description for"
					<< command.Names_;
			return;
		}

		command.Description_ = pos->first;
		command.Help_ = pos->second;
	}
}
