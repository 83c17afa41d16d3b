/*
 * Turns the script named in a settings document into option values and their display texts, using
 * QtScript. GetOptions () builds an engine, obtains the script text through GetScript () and
 * ResolveScriptPath (), evaluates it and then calls the function it defined. The engine stays in
 * Engine_ afterwards, so NameForOption () depends on an earlier GetOptions () call.
 */
#include "scripter.h"
#include <util/util/signature.h>
#include <QDir>
#include <QFile>
#include <QScriptEngine>
#include <QtDebug>

namespace Velnor
{
	Scripter::Scripter (const QDomElement& scripts, const QString& baseDir)
	: ScriptsElem_ { scripts }
	, BaseDir_ { baseDir }
	{
	}

	// Defined here because unique_ptr needs the complete QScriptEngine type to delete it, and the
	// header only forward-declares it.
	Scripter::~Scripter () = default;

	QStringList Scripter::GetOptions ()
	{
		// Replaced before the element is looked up, so after a failed run no names come from the
		// previous script.
		Engine_ = std::make_unique<QScriptEngine> ();
		Engine_->setProcessEventsInterval (10);

		const auto& generator = ScriptsElem_.firstChildElement (QStringLiteral ("valueGenerator"));
		if (generator.isNull ())
		{
			qDebug () << VELNOR_FUNC_INFO
					<< "container has no valueGenerator";
			return {};
		}

		const auto& script = GetScript (generator);
		// Lines are counted from 1, so the number in the warning below matches the script file.
		const auto& result = Engine_->evaluate (script, QString {}, 1);
		if (Engine_->hasUncaughtException ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "script exception occured on line"
					<< Engine_->uncaughtExceptionLineNumber ()
					<< result.toString ();
			return {};
		}

		// The Qt bindings are optional: a missing extension leaves only an exception.
		Engine_->importExtension (QStringLiteral ("qt.core"));
		if (Engine_->hasUncaughtException ())
			Engine_->clearExceptions ();

		const auto& options = Engine_->globalObject ()
				.property (QStringLiteral ("GetOptions")).call ();
		// Empty parts are kept: "a,,b" gives three values, the middle one empty.
		return options.toVariant ().toString ().split (',');
	}

	QString Scripter::NameForOption (const QString& value) const
	{
		if (!Engine_)
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "no script has been run for"
					<< value;
			return {};
		}

		auto func = Engine_->globalObject ().property (QStringLiteral ("OptionValueToName"));
		if (!func.isFunction ())
			return {};
		return func.call (QScriptValue {}, QScriptValueList { QScriptValue { value } }).toString ();
	}

	QString Scripter::GetScript (const QDomElement& generator) const
	{
		const auto& place = generator.attribute (QStringLiteral ("place"));
		if (place != QLatin1String ("file"))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "unknown script container"
					<< place;
			return {};
		}

		const auto& name = generator.text ();
		const auto& path = ResolveScriptPath (name);
		if (path.isEmpty ())
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "Could not load script file"
					<< name
					<< "(a relative path needs the settings document's directory)";
			return {};
		}

		QFile file { path };
		if (!file.open (QIODevice::ReadOnly))
		{
			qWarning () << VELNOR_FUNC_INFO
					<< "Could not load script file"
					<< path;
			return {};
		}

		return QString::fromUtf8 (file.readAll ().constData ());
	}

	QString Scripter::ResolveScriptPath (const QString& path) const
	{
		if (path.startsWith (QLatin1String (":/")) || QDir::isAbsolutePath (path))
			return path;

		// An empty name is refused too, since joining it would give the directory itself.
		if (BaseDir_.isEmpty () || path.isEmpty ())
			return {};

		return QDir { BaseDir_ }.filePath (path);
	}
}
