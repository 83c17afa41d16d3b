/*
 * Declares the plug-in object that joins the abbreviation list to the chat host, the command
 * system and the shortcut settings. The host reaches it through the interfaces and the public
 * slots, whose names and signatures are therefore part of the contract. Init must come before the
 * rest is useful, as it fills the members that the slots and commands share.
 */
#pragma once

#include <memory>
#include <QObject>
#include <interfaces/core/ihookproxy.h>
#include <interfaces/ihaveshortcuts.h>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>
#include <interfaces/tolvek/iprovidecommands.h>

class QWebView;

namespace Velnor::Tolvek
{
	class IProxyObject;
}

namespace Velnor::Tolvek::Abbrev
{
	class AbbrevsManager;
	class ShortcutsManager;

	class Plugin : public QObject
				 , public IInfo
				 , public IPlugin2
				 , public IHaveShortcuts
				 , public IProvideCommands
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Tolvek.Abbrev")
		Q_INTERFACES (Velnor::IInfo Velnor::IPlugin2 Velnor::IHaveShortcuts Velnor::Tolvek::IProvideCommands)

		StaticCommands_t Commands_;
		/* Not owned; stays null until initPlugin receives an object with this interface. */
		IProxyObject *HostProxy_ = nullptr;
		/* The only owning reference kept here, so resetting it in Release ends expansion
		   everywhere. */
		std::shared_ptr<AbbrevsManager> Manager_;
		/* Null before Init, then owned through QObject parentage. */
		ShortcutsManager *ShortcutsManager_ = nullptr;
	public:
		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		QByteArray GetUniqueID () const override;
		void Release () override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		QSet<QByteArray> GetPluginClasses () const override;

		QMap<QString, ActionInfo> GetActionInfo () const override;
		void SetShortcut (const QString& id, const QKeySequences_t& sequences) override;

		StaticCommands_t CommandsFor (ICLEntry *entry) const override;
	private:
		CommandResult AddAbbrev (const QString& text);
		CommandResult ListAbbrevs (ICLEntry *entry);
		CommandResult RemoveAbbrev (const QString& text);
		void ShowLocally (const QString& body, QObject *entry);
	public slots:
		void initPlugin (QObject *proxy);
		void hookChatTabCreated (Velnor::IHookProxy_ptr proxy, QObject *chatTab, QObject *entry, QWebView *view);
		void hookMessageSendRequested (Velnor::IHookProxy_ptr proxy, QObject *chatTab, QObject *entry,
				int type, QString variant);
	};
}
