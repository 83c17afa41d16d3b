/*
 * Builds an item from a desktop file and later starts or opens it. FromDesktopFile runs
 * DesktopParser and reduces its nested hashes to plain fields: names and comments keep one string
 * per locale, the rest comes from the lines without a locale. What Command_ holds depends on
 * Type_: a command line for an application, an address for a URL, nothing otherwise. Execute
 * relies on this pairing, so both places must change together. A missing group or key is no error
 * and leaves its fields empty, which IsValid checks for the name.
 */
#include "item.h"
#include <util/util/signature.h>
#include <stdexcept>
#include <QFile>
#include <QProcess>
#include <QUrl>
#include <interfaces/core/ientitymanager.h>
#include <util/xpc/util.h>
#include "desktopparser.h"
#include "execcommand.h"

namespace Velnor::Util::XDG
{
	namespace
	{
		using Key2Langs_t = DesktopParser::Key2Langs_t;

		// Reads the line without a locale; a key that is missing, or has localized lines only,
		// gives an empty list.
		QStringList GetList (const Key2Langs_t& group, const QString& key)
		{
			return group.value (key).value (QString {});
		}

		// value (0) gives an empty string for an empty list, where at (0) would fail.
		QString GetFirst (const Key2Langs_t& group, const QString& key)
		{
			return GetList (group, key).value (0);
		}

		QHash<QString, QString> GetLocalized (const Key2Langs_t& group, const QString& key)
		{
			QHash<QString, QString> result;
			const auto& langs = group.value (key);
			for (auto i = langs.begin (); i != langs.end (); ++i)
				result [i.key ()] = i->value (0);
			return result;
		}

		// The locale must match exactly: with texts for "de" and for no locale, "de_DE" gives the
		// latter. Without an unlocalized text the result is empty.
		QString Localized (const QHash<QString, QString>& hash, const QString& lang)
		{
			const auto pos = hash.find (lang);
			if (pos != hash.end ())
				return *pos;
			return hash.value ({});
		}
	}

	Item_ptr Item::FromDesktopFile (const QString& path)
	{
		QFile file { path };
		if (!file.open (QIODevice::ReadOnly))
			throw std::runtime_error { "Unable to open file" };

		const auto& groups = DesktopParser {} (file.readAll ());
		const auto& group = groups.value ("Desktop Entry");

		const auto item = std::make_shared<Item> ();
		item->Name_ = GetLocalized (group, "Name");
		item->GenericName_ = GetLocalized (group, "GenericName");
		item->Comment_ = GetLocalized (group, "Comment");
		item->Categories_ = GetList (group, "Categories");
		item->IconName_ = GetFirst (group, "Icon");

		const auto& type = GetFirst (group, "Type");
		if (type == "Application")
		{
			item->Type_ = Type::Application;
			// The parser splits every value at ";", which is an ordinary character of a command.
			item->Command_ = GetList (group, "Exec").join (';');
			item->WorkingDirectory_ = GetFirst (group, "Path");
		}
		else if (type == "URL")
		{
			item->Type_ = Type::URL;
			item->Command_ = GetFirst (group, "URL");
		}
		else if (type == "Directory")
			item->Type_ = Type::Directory;

		// The word "true" in any letter case hides the item; any other value, or no such key,
		// shows it.
		item->IsHidden_ = GetFirst (group, "NoDisplay").toLower () == "true";
		return item;
	}

	bool Item::IsValid () const
	{
		// A Name line in any one locale is enough.
		return !Name_.isEmpty ();
	}

	bool Item::IsHidden () const
	{
		return IsHidden_;
	}

	QString Item::GetName (const QString& lang) const
	{
		return Localized (Name_, lang);
	}

	QString Item::GetGenericName (const QString& lang) const
	{
		return Localized (GenericName_, lang);
	}

	QString Item::GetComment (const QString& lang) const
	{
		return Localized (Comment_, lang);
	}

	QStringList Item::GetCategories () const
	{
		return Categories_;
	}

	QString Item::GetCommand () const
	{
		return Command_;
	}

	QString Item::GetWorkingDirectory () const
	{
		return WorkingDirectory_;
	}

	QString Item::GetPermanentID () const
	{
		// Items with the same command share this ID, and ItemsFinder::FindItem returns the first
		// match it meets.
		return Command_;
	}

	QString Item::GetIconName () const
	{
		return IconName_;
	}

	QIcon Item::GetIcon () const
	{
		return Icon_;
	}

	void Item::SetIcon (const QIcon& icon)
	{
		Icon_ = icon;
	}

	Type Item::GetType () const
	{
		return Type_;
	}

	void Item::Execute (ICoreProxy_ptr proxy) const
	{
		switch (Type_)
		{
		case Type::Application:
		{
			const auto& parts = SplitExec (Command_);
			if (!parts)
			{
				qWarning () << VELNOR_FUNC_INFO
						<< "unterminated quote in command"
						<< Command_;
				return;
			}
			// An empty command, or one of field codes alone, splits into nothing; there is no
			// program to start and no warning is given.
			if (parts->isEmpty ())
				return;

			const auto& program = parts->first ();
			// The process is detached, so it is not tied to the life of this one; only a failed
			// start is noticed here.
			if (!QProcess::startDetached (program, parts->mid (1), WorkingDirectory_))
				qWarning () << VELNOR_FUNC_INFO
						<< "unable to start"
						<< program
						<< "in"
						<< WorkingDirectory_;
			break;
		}
		case Type::URL:
		{
			// A link is handed to the entity manager instead of being started as a process. This
			// is the one branch that uses proxy, which must not be null here.
			const auto& e = Util::MakeEntity (QUrl { Command_, QUrl::TolerantMode },
					{},
					TaskParameters { UserAction } | HandleOnly,
					{});
			proxy->GetEntityManager ()->HandleEntity (e, nullptr);
			break;
		}
		case Type::Directory:
		case Type::Other:
			qWarning () << VELNOR_FUNC_INFO
					<< "don't know how to execute this type of app";
			break;
		}
	}

	QDebug Item::DebugPrint (QDebug stream) const
	{
		stream.nospace ();
		stream << "DesktopItem\n{\n\tNames: " << Name_
				<< "\n\tGenericNames: " << GenericName_
				<< "\n\tComments: " << Comment_
				<< "\n\tCategories: " << Categories_
				<< "\n\tCommand: " << Command_
				<< "\n\tWorkingDir: " << WorkingDirectory_
				<< "\n\tIconName: " << IconName_
				<< "\n\tHidden: " << (IsHidden_ ? "true" : "false")
				<< "\n}\n";
		// Restores automatic spacing for what the caller prints next on the same stream.
		stream.space ();
		return stream;
	}

	bool operator== (const Item& left, const Item& right)
	{
		// Icon_ is left out: QIcon has no equality operator, and the icon is set after loading,
		// not read from the file. A new field that is read from the file belongs in this list.
		return left.IsHidden_ == right.IsHidden_ &&
				left.Type_ == right.Type_ &&
				left.Name_ == right.Name_ &&
				left.GenericName_ == right.GenericName_ &&
				left.Comment_ == right.Comment_ &&
				left.Categories_ == right.Categories_ &&
				left.Command_ == right.Command_ &&
				left.WorkingDirectory_ == right.WorkingDirectory_ &&
				left.IconName_ == right.IconName_;
	}

	bool operator!= (const Item& left, const Item& right)
	{
		return !(left == right);
	}

	QDebug operator<< (QDebug stream, const Item& item)
	{
		return item.DebugPrint (stream);
	}
}
