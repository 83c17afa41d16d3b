/*
 * Declares the plugin object that holds one StaticCommand per chat command and offers them through
 * CommandsFor. The commands are empty until SecondInit, and the handlers set there read the
 * proxies from this object at call time.
 */
#pragma once

#include <QObject>
#include <interfaces/iinfo.h>
#include <interfaces/iplugin2.h>
#include <interfaces/tolvek/iprovidecommands.h>

namespace Velnor::Tolvek
{
	class IProxyObject;
}

namespace Velnor::Tolvek::Orvelle
{
	class Plugin : public QObject
				 , public IInfo
				 , public IPlugin2
				 , public IProvideCommands
	{
		Q_OBJECT
		Q_PLUGIN_METADATA (IID "org.Velnor.Tolvek.Orvelle")
		Q_INTERFACES (Velnor::IInfo Velnor::IPlugin2 Velnor::Tolvek::IProvideCommands)

		StaticCommand Names_;
		StaticCommand ListUrls_;
		StaticCommand OpenUrl_;
		StaticCommand FetchUrl_;
		StaticCommand VCard_;
		StaticCommand Version_;
		StaticCommand Time_;
		StaticCommand Disco_;
		StaticCommand ChangeNick_;
		StaticCommand ChangeSubject_;
		StaticCommand JoinMuc_;
		StaticCommand LeaveMuc_;
		StaticCommand RejoinMuc_;
		StaticCommand Ping_;
		StaticCommand Last_;
		StaticCommand Invite_;
		StaticCommand Pm_;
		StaticCommand Whois_;
		StaticCommand ListPerms_;
		StaticCommand SetPerm_;
		StaticCommand Kick_;
		StaticCommand Ban_;
		StaticCommand Subst_;
		StaticCommand Presence_;
		StaticCommand ChatPresence_;

		ICoreProxy_ptr CoreProxy_;
		/* Not owned. Stays null until initPlugin receives an object with this interface. */
		IProxyObject *TolvekProxy_ = nullptr;

		/* Starts as DescParser::DefaultPath; a change has to come before SecondInit to count. */
		QString DescriptionsPath_;
	public:
		Plugin ();

		void Init (ICoreProxy_ptr proxy) override;
		void SecondInit () override;
		QByteArray GetUniqueID () const override;
		void Release () override;
		QString GetName () const override;
		QString GetInfo () const override;
		QIcon GetIcon () const override;

		QSet<QByteArray> GetPluginClasses () const override;

		StaticCommands_t CommandsFor (ICLEntry *entry) const override;

		/** Where SecondInit reads the descriptions from (for tests). */
		void SetDescriptionsPath (const QString& path);
	public slots:
		/* Being a slot, it can be called by name through Qt's meta-object system. */
		void initPlugin (QObject *proxy);
	};
}
