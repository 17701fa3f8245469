<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en_US">
<context>
    <name>CDelayedOp</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>CPelkoraDlg</name>
    <message>
        <source>P&amp;etty Cash</source>
        <translation>&amp;Мелкие расходы</translation>
    </message>
    <message>
        <source>C&amp;ash Drawer Amt:</source>
        <translation>Сумма в &amp;кассе:</translation>
    </message>
    <message>
        <source>&amp;Total Counted:</source>
        <translation>Вс&amp;его подсчитано:</translation>
    </message>
    <message>
        <source>&amp;Petty Cash:</source>
        <translation>Мелкие &amp;расходы:</translation>
    </message>
    <message>
        <source>Di&amp;fference:</source>
        <translation>Ра&amp;зница:</translation>
    </message>
    <message>
        <source>Counted B&amp;y:</source>
        <translation>Подс&amp;читал:</translation>
    </message>
    <message>
        <source>&amp;DONE</source>
        <translation>&amp;ГОТОВО</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;Clear Cash Count...	Ctrl+Backspace</source>
        <translation>&amp;Очистить подсчёт...	Ctrl+Backspace</translation>
    </message>
    <message>
        <source>Restore &amp;Last Cash Count...	Ctrl+R</source>
        <translation>&amp;Восстановить последний подсчёт...	Ctrl+R</translation>
    </message>
    <message>
        <source>&amp;Import Database...</source>
        <translation>&amp;Импорт базы данных...</translation>
    </message>
    <message>
        <source>&amp;Export Database...</source>
        <translation>&amp;Экспорт базы данных...</translation>
    </message>
    <message>
        <source>&amp;Done	Ctrl+Enter</source>
        <translation>&amp;Готово	Ctrl+Enter</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <translation>Вы&amp;ход</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Правка</translation>
    </message>
    <message>
        <source>&amp;Add Petty Cash Item...	Ctrl+N</source>
        <translation>&amp;Добавить статью мелких расходов...	Ctrl+N</translation>
    </message>
    <message>
        <source>&amp;Remove Selected Petty Cash Items...</source>
        <translation>&amp;Удалить выбранные статьи мелких расходов...</translation>
    </message>
    <message>
        <source>Edit &amp;Currency Format...</source>
        <translation>Изменить &amp;формат валюты...</translation>
    </message>
    <message>
        <source>&amp;Preferences...	Ctrl+K</source>
        <translation>&amp;Настройки...	Ctrl+K</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Вид</translation>
    </message>
    <message>
        <source>Currency by &amp;Country</source>
        <translation>&amp;Валюта по стране</translation>
    </message>
    <message>
        <source>Hide &amp;Rare Denominations</source>
        <translation>&amp;Скрыть редкие номиналы</translation>
    </message>
    <message>
        <source>&amp;Expand Petty Cash List</source>
        <translation>&amp;Развернуть список мелких расходов</translation>
    </message>
    <message>
        <source>&amp;Reports</source>
        <translation>&amp;Отчёты</translation>
    </message>
    <message>
        <source>Cash Counting &amp;Report...	Ctrl+P</source>
        <translation>&amp;Отчёт о подсчёте наличных...	Ctrl+P</translation>
    </message>
    <message>
        <source>Previous Cash &amp;Counts...	Ctrl+Shift+P</source>
        <translation>&amp;Предыдущие подсчёты...	Ctrl+Shift+P</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Справка</translation>
    </message>
    <message>
        <source>Online &amp;Manual...	F1</source>
        <translation>&amp;Руководство в Интернете...	F1</translation>
    </message>
    <message>
        <source>&amp;Video Tutorial	Alt+F1</source>
        <translation>&amp;Видеоурок	Alt+F1</translation>
    </message>
    <message>
        <source>Check For U&amp;pdates...</source>
        <translation>&amp;Проверить обновления...</translation>
    </message>
    <message>
        <source>Ho&amp;w To Uninstall...</source>
        <translation>Как у&amp;далить программу...</translation>
    </message>
    <message>
        <source>Frequently Asked &amp;Questions...</source>
        <translation>&amp;Частые вопросы...</translation>
    </message>
    <message>
        <source>Bu&amp;g Reports</source>
        <translation>&amp;Сообщения об ошибках</translation>
    </message>
    <message>
        <source>Report a &amp;Bug...</source>
        <translation>&amp;Сообщить об ошибке...</translation>
    </message>
    <message>
        <source>&amp;Open Event Log</source>
        <translation>&amp;Открыть журнал событий</translation>
    </message>
    <message>
        <source>&amp;Export Event Log...</source>
        <translation>&amp;Экспорт журнала событий...</translation>
    </message>
    <message>
        <source>&amp;User Feedback...</source>
        <translation>Оставить о&amp;тзыв...</translation>
    </message>
    <message>
        <source>Request A&amp;ccessibility Improvement...</source>
        <translation>&amp;Запросить улучшение доступности...</translation>
    </message>
    <message>
        <source>Suggest An &amp;Improvement...</source>
        <translation>Предложить &amp;улучшение...</translation>
    </message>
    <message>
        <source>&amp;About Pelkora...</source>
        <translation>&amp;О программе Pelkora...</translation>
    </message>
    <message>
        <source>&amp;Edit Columns...</source>
        <translation>&amp;Настроить столбцы...</translation>
    </message>
    <message>
        <source>&amp;Reset to Defaults</source>
        <translation>&amp;Сбросить к значениям по умолчанию</translation>
    </message>
    <message>
        <source>&amp;Edit...</source>
        <translation>&amp;Изменить...</translation>
    </message>
    <message>
        <source>&amp;Add Petty Cash Item...</source>
        <translation>&amp;Добавить статью мелких расходов...</translation>
    </message>
    <message>
        <source>&amp;Remove...</source>
        <translation>&amp;Удалить...</translation>
    </message>
    <message>
        <source>&amp;Select All</source>
        <translation>&amp;Выделить все</translation>
    </message>
</context>
</TS>
