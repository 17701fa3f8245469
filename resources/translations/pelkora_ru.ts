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
    <name>CSettingsAdvanced</name>
    <message>
        <source>Advanced</source>
        <translation>Дополнительно</translation>
    </message>
    <message>
        <source>Diagnotic Event Log</source>
        <translation>Журнал событий для диагностики</translation>
    </message>
    <message>
        <source>&amp;Export no more than</source>
        <translation>&amp;Экспортировать не более</translation>
    </message>
    <message>
        <source>&amp;Include when exporting:</source>
        <translation>&amp;Включать при экспорте:</translation>
    </message>
    <message>
        <source>last entries</source>
        <translation>последних записей</translation>
    </message>
    <message>
        <source>Password Strength</source>
        <translation>Надёжность пароля</translation>
    </message>
    <message>
        <source>PBKDF2 iterations for user &amp;password when encrypting database exports:</source>
        <translation>Число итераций PBKDF2 для &amp;пароля при шифровании экспорта базы данных:</translation>
    </message>
    <message>
        <source>CSV Files</source>
        <translation>Файлы CSV</translation>
    </message>
    <message>
        <source>Add delimiter &amp;hint in the beginning of CSV file</source>
        <translation>&amp;Добавлять в начало файла CSV подсказку о разделителе</translation>
    </message>
    <message>
        <source>Allow &amp;new-lines in CSV file cells</source>
        <translation>Разрешить переносы &amp;строк в ячейках файлов CSV</translation>
    </message>
    <message>
        <source>File encoding for creating CSV &amp;files:</source>
        <translation>&amp;Кодировка создаваемых файлов CSV:</translation>
    </message>
    <message>
        <source>CSV file cell &amp;delimiter:</source>
        <translation>&amp;Разделитель ячеек в файлах CSV:</translation>
    </message>
</context>
<context>
    <name>CSettingsDenoms</name>
    <message>
        <source>Denominations</source>
        <translation>Номиналы</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;format&quot;&gt;Edit Currency &lt;u&gt;F&lt;/u&gt;ormat&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;format&quot;&gt;Изменить &lt;u&gt;ф&lt;/u&gt;ормат валюты&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Selected Denomination</source>
        <translation>Выбранный номинал</translation>
    </message>
    <message>
        <source>&amp;Rare amount</source>
        <translation>&amp;Редкий номинал</translation>
    </message>
    <message>
        <source>Na&amp;me:</source>
        <translation>&amp;Название:</translation>
    </message>
    <message>
        <source>&amp;Type:</source>
        <translation>&amp;Тип:</translation>
    </message>
    <message>
        <source>&amp;Value:</source>
        <translation>&amp;Достоинство:</translation>
    </message>
    <message>
        <source>(Rare denominations can be hidden during the cash count.)</source>
        <translation>(Редкие номиналы можно скрыть во время подсчёта.)</translation>
    </message>
    <message>
        <source>If you find inconsistencies in your country&apos;s currency, please correct them here and &lt;a href=&quot;share&quot;&gt;&lt;u&gt;s&lt;/u&gt;hare with us&lt;/a&gt;.</source>
        <translation>Если вы нашли неточности в валюте своей страны, исправьте их здесь и &lt;a href=&quot;share&quot;&gt;&lt;u&gt;п&lt;/u&gt;оделитесь с нами&lt;/a&gt;.</translation>
    </message>
    <message>
        <source>&amp;Country:</source>
        <translation>&amp;Страна:</translation>
    </message>
    <message>
        <source>Left Column:</source>
        <translation>Левая колонка:</translation>
    </message>
    <message>
        <source>Right Column:</source>
        <translation>Правая колонка:</translation>
    </message>
    <message>
        <source>&amp;Add Denomination...</source>
        <translation>&amp;Добавить номинал...</translation>
    </message>
    <message>
        <source>&amp;Remove Denomination</source>
        <translation>&amp;Удалить номинал</translation>
    </message>
    <message>
        <source>&amp;Reset All Denominations...</source>
        <translation>&amp;Сбросить все номиналы...</translation>
    </message>
    <message>
        <source>Edit Currency &amp;Format...</source>
        <translation>Изменить &amp;формат валюты...</translation>
    </message>
    <message>
        <source>&amp;Copy Currency Format</source>
        <translation>&amp;Копировать формат валюты</translation>
    </message>
    <message>
        <source>Send Currency Format To &amp;Developers...</source>
        <translation>Отправить формат валюты &amp;разработчикам...</translation>
    </message>
</context>
<context>
    <name>CSettingsDenomsEditFormat</name>
    <message>
        <source>Examples:</source>
        <translation>Примеры:</translation>
    </message>
    <message>
        <source>Currency &amp;symbol:</source>
        <translation>&amp;Символ валюты:</translation>
    </message>
    <message>
        <source>Dec&amp;imal symbol:</source>
        <translation>&amp;Десятичный разделитель:</translation>
    </message>
    <message>
        <source>&amp;Grouping symbol for thousands:</source>
        <translation>Разделитель &amp;групп разрядов:</translation>
    </message>
    <message>
        <source>Number of &amp;fractional digits:</source>
        <translation>&amp;Число знаков после запятой:</translation>
    </message>
    <message>
        <source>Sm&amp;allest available denomination:</source>
        <translation>&amp;Наименьший доступный номинал:</translation>
    </message>
    <message>
        <source>&amp;Positive currency format:</source>
        <translation>Формат &amp;положительной суммы:</translation>
    </message>
    <message>
        <source>&amp;Negative currency format:</source>
        <translation>&amp;Формат отрицательной суммы:</translation>
    </message>
    <message>
        <source>&amp;Defaults</source>
        <translation>По &amp;умолчанию</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>О&amp;К</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Отмена</translation>
    </message>
</context>
<context>
    <name>CSettingsGeneral</name>
    <message>
        <source>Close &amp;application after showing a report when &apos;Done&apos; button is pressed</source>
        <translation>Закрывать &amp;программу после показа отчёта при нажатии кнопки «Готово»</translation>
    </message>
    <message>
        <source>Restore cash count on start-up if &apos;&amp;Done&apos; wasn&apos;t clicked before</source>
        <translation>Восстанавливать подсчёт при запуске, если в прошлый раз не была нажата кнопка «&amp;Готово»</translation>
    </message>
    <message>
        <source>Remember last &apos;Counted &amp;By&apos; user name</source>
        <translation>Запоминать последнее &amp;имя в поле «Подсчитал»</translation>
    </message>
    <message>
        <source>&apos;Return&apos; key works as the &apos;&amp;Tab&apos; key in the cash count fields to navigate to the next field</source>
        <translation>Клавиша «Ввод» в полях подсчёта работает как клавиша &amp;табуляции: переход к следующему полю</translation>
    </message>
    <message>
        <source>&amp;Skip rare denominations when using keyboard navigation through the cash count fields</source>
        <translation>Пропускать редкие &amp;номиналы при переходе по полям подсчёта с клавиатуры</translation>
    </message>
    <message>
        <source>Automaticall&amp;y print &apos;Cash Counting Report&apos; when &apos;Done&apos; is clicked</source>
        <translation>&amp;Автоматически печатать «Отчёт о подсчёте наличных» при нажатии кнопки «Готово»</translation>
    </message>
    <message>
        <source>Automatically pop &amp;up Print dialog when displaying pages for printing</source>
        <translation>Автоматически открывать &amp;окно печати при показе страниц для печати</translation>
    </message>
    <message>
        <source>Open &apos;&amp;Previous Cash Counts&apos; selection window with &apos;More options&apos; displayed</source>
        <translation>Открывать окно «Предыдущие подсчёты» с &amp;развёрнутыми дополнительными параметрами</translation>
    </message>
    <message>
        <source>Allow multi-row headers in CS&amp;V files</source>
        <translation>Разрешить многострочные &amp;заголовки в файлах CSV</translation>
    </message>
    <message>
        <source>Close &apos;Previous Cash Counts&apos; &amp;window after report is generated</source>
        <translation>Закрывать окно «Предыдущие подсчёты» после &amp;создания отчёта</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Общие</translation>
    </message>
    <message>
        <source>When &apos;Done&apos; is c&amp;licked and there&apos;s no &apos;Counted By&apos; name:</source>
        <translation>&amp;Если нажата кнопка «Готово», а имя в поле «Подсчитал» не указано:</translation>
    </message>
    <message>
        <source>Limit cash count &amp;fields to:</source>
        <translation>Ограничить поля подсчёта &amp;до:</translation>
    </message>
    <message>
        <source>digits</source>
        <translation>цифр</translation>
    </message>
    <message>
        <source>&amp;Maximum number of stored cash counts in history:</source>
        <translation>&amp;Максимальное число подсчётов в истории:</translation>
    </message>
    <message>
        <source>&amp;Open reports in:</source>
        <translation>Открывать отчёты &amp;в:</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>База данных</translation>
    </message>
    <message>
        <source>&amp;Compact Database</source>
        <translation>Сжать &amp;базу данных</translation>
    </message>
    <message>
        <source>Defragments the database file to make it smaller and faster to use.</source>
        <translation>Дефрагментирует файл базы данных, чтобы он стал меньше и работал быстрее.</translation>
    </message>
</context>
<context>
    <name>CSettingsPage</name>
    <message>
        <source>&amp;Reset to Defaults</source>
        <translation>По &amp;умолчанию</translation>
    </message>
</context>
<context>
    <name>CSettingsPettyCash</name>
    <message>
        <source>Petty Cash</source>
        <translation>Мелкие расходы</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Столбцы</translation>
    </message>
    <message>
        <source>&amp;Up</source>
        <translation>&amp;Вверх</translation>
    </message>
    <message>
        <source>&amp;Down</source>
        <translation>В&amp;низ</translation>
    </message>
    <message>
        <source>Current:</source>
        <translation>Текущие:</translation>
    </message>
    <message>
        <source>Removed:</source>
        <translation>Удалённые:</translation>
    </message>
</context>
<context>
    <name>CSettingsSheet</name>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
</TS>
