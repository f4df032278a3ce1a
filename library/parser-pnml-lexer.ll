/* Scanner of the pnml form: the XML subset of PNML documents. */

%option c++
%option prefix="Pnml"
%option yyclass="vondrel::parser::pnml::yy::Lexer"
%option yylineno
%option noyywrap
%option never-interactive
%option nodefault
%option 8bit
%option warn

%{
#include "parser-pnml-wrapper.h"

using token = vondrel::parser::pnml::yy::BisonParser::token;

/* Once in the late pair of states, the scanner stays in it. */
#define IN_LATE_STATE (YY_START == TAG_LATE || YY_START == CONTENT_LATE)
#define BEGIN_TAG() BEGIN(IN_LATE_STATE ? TAG_LATE : INITIAL)
#define BEGIN_CONTENT() BEGIN(IN_LATE_STATE ? CONTENT_LATE : CONTENT)
%}

 /* The tag state (INITIAL) holds before the root element and inside tags, CONTENT after the ">"
    that ends a tag. Of two rules that match equally long texts the earlier one wins.
    TAG_LATE and CONTENT_LATE take their place after a comment opening that no end follows; they
    differ only in the comment rule (see lateComment). */
%x CONTENT CONTENT_LATE
%s TAG_LATE

blank      [ \t\r\n]
namestart  [A-Za-z_\x80-\xff]
namechar   [A-Za-z_\x80-\xff0-9.\-]
name       {namestart}{namechar}*
charref    "&#"[0-9]+";"|"&#x"[0-9A-Fa-f]+";"
entityref  "&"("amp"|"lt"|"gt"|"quot"|"apos")";"
reference  {charref}|{entityref}
 /* A comment body never holds "--" followed by ">"; a third "-" after "--" continues it. */
comment    {blank}*"<!--"([^-]|"-"[^-]|"--"[^>])*"-->"
 /* The body of a comment is at a unit boundary after every character other than "-", so an end
    "-->" that closes a later opening would close an earlier one too, unless only dashes lie
    between the later opening and its end. After an opening that no end follows, the comments are
    exactly those that a run of 3k+2 dashes and ">" closes right after the opening, which the
    scanner finds without reading on to the end of the input once more. */
lateComment {blank}*"<!--"("---")*"-->"
 /* Processing instructions and character data stop before a "<" or an "&" that begins no
    reference; a line feed counts only together with the character after it. A NUL byte belongs
    to no token: it ends character data and quoted values, and only a skipped instruction may
    hold one. */
piunit     [^<&\n]|\n[^<&]|\n{reference}|{reference}
unit       [^<&\n\0]|\n[^<&\0]|\n{reference}|{reference}
quoted     \"([^\"&\0]|{reference})*\"|'([^'&\0]|{reference})*'
cutquoted  \"([^\"&\0]|{reference})*\0|'([^'&\0]|{reference})*\0

%%

<INITIAL,CONTENT>{comment}  { }
<TAG_LATE,CONTENT_LATE>{lateComment}  { }
 /* An opening that no end follows (a comment would be the longer match): from here on the late
    states scan, and the opening is scanned again by their rules, after the blanks before it. */
<INITIAL,CONTENT>{blank}*"<!--"  {
                                   BEGIN(YY_START == CONTENT ? CONTENT_LATE : TAG_LATE);
                                   yyless(yyleng - 4);
                                 }
"<?"{piunit}*"?>"           { reader_.instruction(std::string_view(YYText(), YYLeng())); }
<INITIAL,CONTENT,TAG_LATE,CONTENT_LATE>{blank}+   { }

"/"       { return token::XML_SLASH; }
"="       { return token::XML_EQ; }
">"       {
            BEGIN_CONTENT();
            return token::XML_CLOSE;
          }
{name}    {
            yylval->str = vondrel::parser::copyText(YYText());
            return token::XML_NAME;
          }
{quoted}  {
            yylval->str = vondrel::parser::copyText(YYText());
            return token::XML_VALUE;
          }
 /* The NUL is given back and fails as a character that starts no token, on its own line. */
{cutquoted}  { yyless(YYLeng() - 1); }

<INITIAL,CONTENT,TAG_LATE,CONTENT_LATE>"<"{name}  {
                              yylval->str = word(YYText());
                              BEGIN_TAG();
                              return token::XML_START;
                            }
<INITIAL,CONTENT,TAG_LATE,CONTENT_LATE>"</"       {
                              BEGIN_TAG();
                              return token::XML_END;
                            }

<CONTENT,CONTENT_LATE>{unit}+  {
                    yylval->str = vondrel::parser::copyText(YYText());
                    return token::XML_DATA;
                  }
<CONTENT,CONTENT_LATE>[<&]     {
                    yylval->str = vondrel::parser::copyText(YYText());
                    return token::XML_DATA;
                  }

 /* In the content states only a NUL byte comes this far. */
<INITIAL,CONTENT,TAG_LATE,CONTENT_LATE>.  { LexerError("lexial error"); }

<INITIAL,CONTENT,TAG_LATE,CONTENT_LATE><<EOF>>  { return -1; }

%%
