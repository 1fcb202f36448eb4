#include <QTest>
#include <functional>
#include <map>

#include "l10n/l10n.h"

// The texts below are the reference wording of the messages whose structure
// differs between the languages (argument order, units, quotation marks).
// Each row calls the real accessor with marker arguments (‹name› for a text,
// fixed numbers for integers) and compares the whole text.

namespace {

using Call = std::function<QString(const AppLocalizations&)>;

QString marker(const char* name) { return QStringLiteral("‹") + QString::fromLatin1(name) + QStringLiteral("›"); }

const qint64 seconds = 45;

const std::map<QString, Call>& calls()
{
    static const std::map<QString, Call> map{
        {"pluginErrTooLarge", [](const AppLocalizations& t) { return t.pluginErrTooLarge(); }},
        {"pluginErrMinAppVersion",
         [](const AppLocalizations& t) { return t.pluginErrMinAppVersion(marker("version")); }},
        {"pluginErrMinVersionSimple",
         [](const AppLocalizations& t) { return t.pluginErrMinVersionSimple(marker("name"), marker("version")); }},
        {"pluginErrOpTimeout", [](const AppLocalizations& t) { return t.pluginErrOpTimeout(marker("op"), seconds); }},
        {"pluginErrTimeoutDisabled", [](const AppLocalizations& t) { return t.pluginErrTimeoutDisabled(seconds); }},
        {"updaterNewVersion", [](const AppLocalizations& t) { return t.updaterNewVersion(); }},
        {"sourceErrUnsupported",
         [](const AppLocalizations& t) { return t.sourceErrUnsupported(marker("source"), marker("operation")); }},
        {"toastActionFailed", [](const AppLocalizations& t) { return t.toastActionFailed(marker("label")); }},
        {"toastAddToPlaylistFailed",
         [](const AppLocalizations& t) { return t.toastAddToPlaylistFailed(marker("playlist")); }},
        {"toastAddedToPlaylist", [](const AppLocalizations& t) { return t.toastAddedToPlaylist(marker("playlist")); }},
        {"toastAlbumSaved", [](const AppLocalizations& t) { return t.toastAlbumSaved(marker("name")); }},
        {"toastCannotPlayTrack", [](const AppLocalizations& t) { return t.toastCannotPlayTrack(marker("name")); }},
        {"toastDislikeFailed", [](const AppLocalizations& t) { return t.toastDislikeFailed(marker("source")); }},
        {"toastPlaybackError", [](const AppLocalizations& t) { return t.toastPlaybackError(marker("error")); }},
        {"toastPlaylistCreated", [](const AppLocalizations& t) { return t.toastPlaylistCreated(marker("name")); }},
        {"toastSignedInAs", [](const AppLocalizations& t) { return t.toastSignedInAs(marker("name")); }},
        {"toastSimilarQueueName", [](const AppLocalizations& t) { return t.toastSimilarQueueName(marker("name")); }},
        {"toastStationEmpty", [](const AppLocalizations& t) { return t.toastStationEmpty(marker("name")); }},
        {"toastStationOpenFailed", [](const AppLocalizations& t) { return t.toastStationOpenFailed(marker("name")); }},
    };
    return map;
}

const char* const languageTags[] = {"de", "en", "es", "fr", "ja", "ko", "ru", "zh", "zh-Hant"};

// One row per language. A missing traditional-Chinese text (nullptr) means
// that table inherits the simplified one.
void addRows(const char* key, std::initializer_list<const char16_t*> texts)
{
    Q_ASSERT(texts.size() == 9);
    const char16_t* const* text = texts.begin();
    const QString simplified = QString::fromUtf16(text[7]);
    for (int i = 0; i < 9; ++i) {
        const QString expected = text[i] ? QString::fromUtf16(text[i]) : simplified;
        QTest::addRow("%s/%s", key, languageTags[i])
            << QString::fromLatin1(key) << QString::fromLatin1(languageTags[i]) << expected;
    }
}

}  // namespace

class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    void referenceTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("expected");
        addRows("pluginErrTooLarge",
                {u"Plugin zu groß (über 50 MB)", u"Plugin is too large (exceeds 50 MB)",
                 u"Plugin demasiado grande (más de 50 MB)", u"Plugin trop volumineux (plus de 50 Mo)",
                 u"プラグインが大きすぎます（50 MB 超過）", u"플러그인이 너무 큽니다 (50 MB 초과)",
                 u"Плагин слишком большой (более 50 МБ)", u"插件太大了（超过 50 MB）", u"外掛檔案過大（超過 50 MB）"});
        addRows("pluginErrMinAppVersion", {u"Erfordert Melvanto ‹version› oder neuer (aktuell: 3.0.0)",
                                           u"Requires Melvanto ‹version› or later (current: 3.0.0)",
                                           u"Requiere Melvanto ‹version› o superior (actual: 3.0.0)",
                                           u"Nécessite Melvanto ‹version› ou ultérieur (actuel : 3.0.0)",
                                           u"Melvanto ‹version› 以降が必要です（現在：3.0.0）",
                                           u"Melvanto ‹version› 이상이 필요합니다 (현재: 3.0.0)",
                                           u"Требуется Melvanto ‹version› или новее (текущая: 3.0.0)",
                                           u"需要 Melvanto ‹version› 或更新的版本，当前是 3.0.0",
                                           u"需要 Melvanto ‹version› 或更新的版本，目前為 3.0.0"});
        addRows(
            "pluginErrMinVersionSimple",
            {u"‹name› erfordert Melvanto ‹version› oder neuer", u"‹name› requires Melvanto ‹version› or later",
             u"‹name› requiere Melvanto ‹version› o superior", u"‹name› nécessite Melvanto ‹version› ou ultérieur",
             u"‹name› には Melvanto ‹version› 以降が必要です", u"‹name›에는 Melvanto ‹version› 이상이 필요합니다",
             u"‹name› требует Melvanto ‹version› или новее", u"‹name› 需要 Melvanto ‹version› 或更新的版本", nullptr});
        addRows("pluginErrOpTimeout",
                {u"Zeitüberschreitung bei ‹op› (45 Sek.)", u"‹op› timed out (45s)", u"Tiempo agotado para ‹op› (45 s)",
                 u"Délai dépassé pour ‹op› (45 s)", u"‹op› がタイムアウトしました（45 秒）", u"‹op› 시간 초과 (45초)",
                 u"Тайм-аут ‹op› (45 с)", u"‹op› 超时（45 秒）", u"‹op› 逾時（45 秒）"});
        addRows(
            "pluginErrTimeoutDisabled",
            {u"Plugin antwortete 45 Sek. nicht und wurde deaktiviert",
             u"Plugin did not respond within 45s and was disabled", u"El plugin no respondió en 45 s y se desactivó",
             u"Le plugin n'a pas répondu sous 45 s et a été désactivé",
             u"プラグインが 45 秒以上応答しないため無効化しました",
             u"플러그인이 45초 이상 응답하지 않아 비활성화되었습니다", u"Плагин не отвечал более 45 с и был отключён",
             u"插件运行超过 45 秒没有返回，已停用", u"外掛執行超過 45 秒未回應，已停用"});
        addRows("updaterNewVersion",
                {u"Neue Version  verfügbar", u"New version  available", u"Nueva versión  disponible",
                 u"Nouvelle version  disponible", u"新バージョン  が利用可能です", u"새 버전  사용 가능",
                 u"Доступна новая версия ", u"发现新版本 ", u"發現新版本 "});
        addRows(
            "sourceErrUnsupported",
            {u"‹source› unterstützt ‹operation› nicht", u"‹source› does not support ‹operation›",
             u"‹source› no admite ‹operation›", u"‹source› ne prend pas en charge ‹operation›",
             u"‹source› は ‹operation› に対応していません", u"‹source›에서 ‹operation›을(를) 지원하지 않습니다",
             u"‹source› не поддерживает ‹operation›", u"‹source› 不支持 ‹operation›", u"‹source› 不支援 ‹operation›"});
        addRows("toastActionFailed", {u"„‹label›“ fehlgeschlagen", u"\"‹label›\" failed", u"«‹label›» falló",
                                      u"Échec de « ‹label› »", u"「‹label›」が失敗しました", u"\"‹label›\" 실패",
                                      u"«‹label›» не удалось", u"「‹label›」没有成功", u"「‹label›」未能成功"});
        addRows("toastAddToPlaylistFailed",
                {u"Konnte nicht zu „‹playlist›“ hinzugefügt werden", u"Could not add to \"‹playlist›\"",
                 u"No se pudo añadir a «‹playlist›»", u"Impossible d'ajouter à « ‹playlist› »",
                 u"「‹playlist›」に追加できませんでした", u"\"‹playlist›\"에 추가할 수 없습니다",
                 u"Не удалось добавить в «‹playlist›»", u"没能添加到「‹playlist›」", u"無法加入「‹playlist›」"});
        addRows("toastAddedToPlaylist",
                {u"Zu „‹playlist›“ hinzugefügt", u"Added to \"‹playlist›\"", u"Añadido a «‹playlist›»",
                 u"Ajouté à « ‹playlist› »", u"「‹playlist›」に追加しました", u"\"‹playlist›\"에 추가됨",
                 u"Добавлено в «‹playlist›»", u"已添加到「‹playlist›」", u"已加入「‹playlist›」"});
        addRows("toastAlbumSaved", {u"„‹name›“ gespeichert", u"Saved \"‹name›\"", u"«‹name›» guardado",
                                    u"« ‹name› » enregistré", u"「‹name›」を保存しました", u"\"‹name›\" 저장됨",
                                    u"«‹name›» сохранён", u"已收藏「‹name›」", nullptr});
        addRows(
            "toastCannotPlayTrack",
            {u"„‹name›“ kann nicht abgespielt werden", u"Cannot play \"‹name›\"", u"No se puede reproducir «‹name›»",
             u"Impossible de lire « ‹name› »", u"「‹name›」を再生できません", u"\"‹name›\"을(를) 재생할 수 없습니다",
             u"Невозможно воспроизвести «‹name›»", u"无法播放「‹name›」", u"無法播放「‹name›」"});
        addRows("toastDislikeFailed", {u"‹source› konnte nicht benachrichtigt werden", u"Could not notify ‹source›",
                                       u"No se pudo avisar a ‹source›", u"Impossible d'informer ‹source›",
                                       u"‹source› に送信できませんでした", u"‹source›에 알릴 수 없습니다",
                                       u"Не удалось уведомить ‹source›", u"没能告诉‹source›", u"無法通知 ‹source›"});
        addRows("toastPlaybackError",
                {u"Wiedergabefehler: ‹error›", u"Playback error: ‹error›", u"Error de reproducción: ‹error›",
                 u"Erreur de lecture : ‹error›", u"再生エラー：‹error›", u"재생 오류: ‹error›",
                 u"Ошибка воспроизведения: ‹error›", u"播放出错：‹error›", u"播放出錯：‹error›"});
        addRows(
            "toastPlaylistCreated",
            {u"Playlist „‹name›“ erstellt", u"Created playlist \"‹name›\"", u"Playlist «‹name›» creada",
             u"Playlist « ‹name› » créée", u"プレイリスト「‹name›」を作成しました", u"플레이리스트 \"‹name›\" 생성됨",
             u"Плейлист «‹name›» создан", u"已新建歌单「‹name›」", u"已建立歌單「‹name›」"});
        addRows("toastSignedInAs", {u"Angemeldet: ‹name›", u"Signed in: ‹name›", u"Sesión iniciada: ‹name›",
                                    u"Connecté : ‹name›", u"ログインしました：‹name›", u"로그인됨: ‹name›",
                                    u"Выполнен вход: ‹name›", u"已登录：‹name›", u"已登入：‹name›"});
        addRows("toastSimilarQueueName",
                {u"Ähnlich wie „‹name›“", u"Similar to \"‹name›\"", u"Similares a «‹name›»", u"Similaires à « ‹name› »",
                 u"「‹name›」に似た曲", u"\"‹name›\"과(와) 비슷한 곡", u"Похожие на «‹name›»", u"「‹name›」的相似歌曲",
                 nullptr});
        addRows("toastStationEmpty",
                {u"Keine Titel in ‹name›", u"No tracks in ‹name›", u"No hay canciones en ‹name›",
                 u"Aucun titre dans ‹name›", u"‹name› に曲がありません", u"‹name›에 노래가 없습니다",
                 u"В «‹name›» нет треков", u"‹name› 暂时没有歌", u"‹name› 暫時沒有歌"});
        addRows("toastStationOpenFailed",
                {u"‹name› konnte nicht geöffnet werden", u"Could not open ‹name›", u"No se pudo abrir ‹name›",
                 u"Impossible d'ouvrir ‹name›", u"‹name› を開けません", u"‹name›을(를) 열 수 없습니다",
                 u"Не удалось открыть «‹name›»", u"‹name› 打不开", u"‹name› 無法開啟"});
    }

    void referenceTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, tag);
        QFETCH(QString, expected);
        const auto call = calls().find(key);
        QVERIFY2(call != calls().end(), qPrintable("no call for " + key));
        QCOMPARE(call->second(l10n::l10nForTag(tag)), expected);
    }

    void traditionalChineseKeepsTheSimplifiedText()
    {
        const AppLocalizations& zh = l10n::l10nForTag(QStringLiteral("zh"));
        const AppLocalizations& zhHant = l10n::l10nForTag(QStringLiteral("zh-Hant"));
        QCOMPARE(zhHant.pluginErrStopped(marker("name")), zh.pluginErrStopped(marker("name")));
        QCOMPARE(zhHant.pluginErrNotFoundUrl(marker("url")), zh.pluginErrNotFoundUrl(marker("url")));
        QCOMPARE(zhHant.pluginErrManifestNoName(), zh.pluginErrManifestNoName());
    }

    void traditionalChineseWordsEverySourceText()
    {
        const AppLocalizations& zh = l10n::l10nForTag(QStringLiteral("zh"));
        const AppLocalizations& zhHant = l10n::l10nForTag(QStringLiteral("zh-Hant"));
        QVERIFY(zhHant.sourceLocal() != zh.sourceLocal());
        QVERIFY(zhHant.sourceNotFound() != zh.sourceNotFound());
        QVERIFY(zhHant.sourceErrNotFound(marker("sourceId")) != zh.sourceErrNotFound(marker("sourceId")));
        QVERIFY(zhHant.sourceFolderAlreadyScanned() != zh.sourceFolderAlreadyScanned());
        QVERIFY(zhHant.sourceNoMusicFound() != zh.sourceNoMusicFound());
        QVERIFY(zhHant.localRecentlyAdded() != zh.localRecentlyAdded());
        QVERIFY(zhHant.localFileMovedOrDeleted() != zh.localFileMovedOrDeleted());
        QVERIFY(zhHant.localArtistNotFound() != zh.localArtistNotFound());
        QVERIFY(zhHant.remoteNeedSignIn() != zh.remoteNeedSignIn());
    }

    void newVersionTextKeepsItsDoubleBlank()
    {
        const QString english = l10n::l10nForTag(QStringLiteral("en")).updaterNewVersion();
        QCOMPARE(english.size(), 22);
        QVERIFY(english.contains(QStringLiteral("version  available")));
    }

    void ongoingStatesEndInOneEllipsisCharacter()
    {
        for (const char* tag : languageTags) {
            const QString checking = l10n::l10nForTag(QString::fromLatin1(tag)).aboutChecking();
            QVERIFY2(checking.endsWith(QChar(0x2026)) && !checking.contains(QStringLiteral("...")), tag);
        }
    }
};

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
