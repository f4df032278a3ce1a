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
%}

 /* The tag state (INITIAL) holds before the root element and inside tags, CONTENT after the ">"
    that ends a tag. Of two rules that match equally long texts the earlier one wins. */
%x CONTENT

blank      [ \t\r\n]
namestart  [A-Za-z_\x80-\xff]
namechar   [A-Za-z_\x80-\xff0-9.\-]
name       {namestart}{namechar}*
charref    "&#"[0-9]+";"|"&#x"[0-9A-Fa-f]+";"
entityref  "&"("amp"|"lt"|"gt"|"quot"|"apos")";"
reference  {charref}|{entityref}
 /* A comment body never holds "--" followed by ">"; a third "-" after "--" continues it. */
comment    {blank}*"<!--"([^-]|"-"[^-]|"--"[^>])*"-->"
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
"<?"{piunit}*"?>"           { reader_.instruction(std::string_view(YYText(), YYLeng())); }
<INITIAL,CONTENT>{blank}+   { }

"/"       { return token::XML_SLASH; }
"="       { return token::XML_EQ; }
">"       {
            BEGIN(CONTENT);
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

<INITIAL,CONTENT>"<"{name}  {
                              yylval->str = word(YYText());
                              BEGIN(INITIAL);
                              return token::XML_START;
                            }
<INITIAL,CONTENT>"</"       {
                              BEGIN(INITIAL);
                              return token::XML_END;
                            }

<CONTENT>{unit}+  {
                    yylval->str = vondrel::parser::copyText(YYText());
                    return token::XML_DATA;
                  }
<CONTENT>[<&]     {
                    yylval->str = vondrel::parser::copyText(YYText());
                    return token::XML_DATA;
                  }

 /* In the content state only a NUL byte comes this far. */
<INITIAL,CONTENT>.  { LexerError("lexial error"); }

<INITIAL,CONTENT><<EOF>>  { return -1; }

%%
